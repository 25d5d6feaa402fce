#include "ui/qt/gui_thread.h"

#include <QApplication>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <future>
#include <mutex>
#include <thread>

namespace revovu::ui::qt {
namespace {

// How long a waiting thread sleeps between two looks at its own messages.
constexpr std::chrono::milliseconds kWaitSlice{10};

GraphicalToolkitHost g_host{};

// Dispatches the window messages of the GUI thread whenever some wait, in Qt's loop.
void DispatchInQtLoop() {
    if (g_host.eventFd == nullptr) {
        return;
    }
    auto* notifier =
        new QSocketNotifier(g_host.eventFd(), QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        while (g_host.dispatchOne()) {
        }
    });
}

std::thread g_guiThread;

// At the process's exit the application's loop ends, before the libraries' statics go that
// its objects use: no event is handled while they go.
void StopOwnApplication() {
    if (!g_guiThread.joinable() || std::this_thread::get_id() == g_guiThread.get_id()) {
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                              Qt::QueuedConnection);
    g_guiThread.join();
}

QtMessageHandler g_qtMessages = nullptr;

// The application on a thread other than the program's first is the design here, not a fault
// to warn the person about; every other message of Qt's goes where it went.
void PassOnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (g_qtMessages != nullptr && !message.contains("was not created in the main() thread")) {
        g_qtMessages(type, context, message);
    }
}

// Makes the application on a thread of the backend and runs its loop; returns once it runs.
void StartOwnApplication() {
    std::promise<void> made;
    g_guiThread = std::thread([&made] {
        static int argc = 1;
        static char name[] = "revovu";
        static char* argv[] = {name, nullptr};
        g_qtMessages = qInstallMessageHandler(&PassOnQtMessage);
        // Never deleted: Qt's own statics, gone at the exit, still refer to it.
        auto* application = new QApplication(argc, argv);
        application->setQuitOnLastWindowClosed(false);
        DispatchInQtLoop();
        made.set_value();
        application->exec();
    });
    made.get_future().wait();
    std::atexit(StopOwnApplication);
}

QCoreApplication& Application() {
    static std::once_flag started;
    std::call_once(started, [] {
        if (QCoreApplication::instance() == nullptr) {
            StartOwnApplication();
        } else {
            QMetaObject::invokeMethod(QCoreApplication::instance(), &DispatchInQtLoop,
                                      Qt::QueuedConnection);
        }
    });
    return *QCoreApplication::instance();
}

struct Job {
    std::function<void()> work;
    std::mutex mutex;
    std::condition_variable ran;
    bool done = false;
    std::exception_ptr failure;
};

void WaitDispatching(Job& job) {
    std::unique_lock lock(job.mutex);
    while (!job.done) {
        if (g_host.dispatchOne != nullptr) {
            lock.unlock();
            while (g_host.dispatchOne()) {
            }
            lock.lock();
        }
        job.ran.wait_for(lock, kWaitSlice, [&] { return job.done; });
    }
}

}  // namespace

void LendWindowMessages(GraphicalToolkitHost host) {
    g_host = host;
}

bool OnGuiThread() {
    return QThread::currentThread() == Application().thread();
}

void RunOnGuiThread(std::function<void()> work) {
    if (OnGuiThread()) {
        work();
        return;
    }
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    QMetaObject::invokeMethod(
        &Application(),
        [job] {
            try {
                job->work();
            } catch (...) {
                job->failure = std::current_exception();
            }
            std::lock_guard lock(job->mutex);
            job->done = true;
            job->ran.notify_all();
        },
        Qt::QueuedConnection);
    WaitDispatching(*job);
    if (job->failure) {
        std::rethrow_exception(job->failure);
    }
}

void PostToGuiThread(std::function<void()> work) {
    QMetaObject::invokeMethod(&Application(), std::move(work), Qt::QueuedConnection);
}

}  // namespace revovu::ui::qt

#include "ui/qt/secret_edit.h"

#include <QKeyEvent>

#include "platform/secret_text.h"
#include "platform/utf8.h"

namespace revovu::ui::qt {
namespace {

constexpr char16_t kBullet = u'\u25CF';
// Room for any code a person types, so that the buffer is never moved (and the old one left
// unwiped) while typing.
constexpr size_t kSecretCapacity = 256;

bool Printable(const QString& text) {
    if (text.isEmpty()) {
        return false;
    }
    for (QChar c : text) {
        if (!c.isPrint()) {
            return false;
        }
    }
    return true;
}

// Drops the last character (a whole UTF-8 sequence).
void DropLastCharacter(std::string& text) {
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text.back());
        text.back() = '\0';
        text.pop_back();
        if ((byte & 0xC0) != 0x80) {
            return;
        }
    }
}

}  // namespace

SecretEdit::SecretEdit(QWidget* parent) : QLineEdit(parent) {
    setContextMenuPolicy(Qt::NoContextMenu);
    setDragEnabled(false);
    setAcceptDrops(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    secret_.reserve(kSecretCapacity);
}

SecretEdit::~SecretEdit() {
    WipeSecret(secret_);
}

void SecretEdit::Hold(const std::string& secret, size_t maxChars) {
    maxChars_ = maxChars;
    if (secret != secret_) {
        WipeSecret(secret_);
        secret_ = secret;
        ShowBullets();
    }
}

void SecretEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Backspace) {
        if (!secret_.empty()) {
            DropLastCharacter(secret_);
            Changed();
        }
        return;
    }
    const QString typed = event->text();
    if (event->modifiers().testFlag(Qt::ControlModifier) || !Printable(typed)) {
        // Enter and Escape belong to the dialog; every other key does nothing here.
        event->ignore();
        return;
    }
    std::string added = typed.toStdString();
    if (maxChars_ == 0 || CountCharacters(secret_) + CountCharacters(added) <= maxChars_) {
        secret_ += added;
        Changed();
    }
    WipeSecret(added);
}

void SecretEdit::Changed() {
    ShowBullets();
    if (typed_) {
        typed_(secret_);
    }
}

void SecretEdit::ShowBullets() {
    setText(QString(static_cast<qsizetype>(CountCharacters(secret_)), QChar(kBullet)));
}

}  // namespace revovu::ui::qt

// The component's text is UTF-8; Qt's is QString.
#pragma once

#include <QString>
#include <string>

namespace revovu::ui::qt {

inline QString ToQt(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string FromQt(const QString& text) {
    return text.toStdString();
}

}  // namespace revovu::ui::qt

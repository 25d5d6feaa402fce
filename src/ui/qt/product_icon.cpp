#include "ui/qt/product_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace revovu::ui::qt {
namespace {

// A rounded bubble with a tail and three dots, scaled to the size.
QPixmap DrawnIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 32.0, size / 32.0);
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(2, 3, 28, 20), 6, 6);
    QPainterPath tail;
    tail.moveTo(8, 21);
    tail.lineTo(6, 29);
    tail.lineTo(15, 22);
    tail.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1f, 0x6f, 0xb5));
    painter.drawPath(bubble.united(tail));
    painter.setBrush(Qt::white);
    for (const qreal x : {10.0, 16.0, 22.0}) {
        painter.drawEllipse(QPointF(x, 13), 2.2, 2.2);
    }
    return pixmap;
}

}  // namespace

QIcon ProductIcon() {
    // Never destroyed: Qt's own state may be gone at the process's end.
    static const QIcon* icon = [] {
        QIcon drawn;
        for (const int size : {16, 22, 24, 32, 48, 64}) {
            drawn.addPixmap(DrawnIcon(size));
        }
        return new QIcon(QIcon::fromTheme(kProductIconName, drawn));
    }();
    return *icon;
}

}  // namespace revovu::ui::qt

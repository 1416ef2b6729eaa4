/*
 * Draws the tray icon of an activity state as a filled disc with a white sign on it. Each sign is
 * laid out once on a 64-unit square and scaled down to six pixel sizes, and all of them go into
 * one QIcon. colourOf picks the disc's fill and drawSign the strokes.
 */
#include "TrayPicture.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tramora {

namespace {

QColor colourOf(ActivityStatus::State state)
{
    // Both waiting states share one colour, as do Stopped and Failed; only the sign drawn on top
    // tells them apart.
    switch (state) {
    case ActivityStatus::State::Sending:
        return QColor(0x1f, 0x6f, 0xd1);
    case ActivityStatus::State::Idle:
        return QColor(0x2e, 0x9d, 0x44);
    case ActivityStatus::State::WaitingForFolder:
    case ActivityStatus::State::WaitingForCentral:
        return QColor(0xe0, 0x9a, 0x00);
    case ActivityStatus::State::Paused:
        return QColor(0x70, 0x70, 0x70);
    case ActivityStatus::State::Stopped:
    case ActivityStatus::State::Failed:
        return QColor(0xc6, 0x28, 0x28);
    }
    // Fallback for a value outside the enum's cases.
    return Qt::gray;
}

// The sign on a disc of side 64.
void drawSign(QPainter &painter, ActivityStatus::State state)
{
    // Width 7 is in 64-unit space, so at side 16 (scale 0.25) a stroke is about 1.75 pixels wide.
    QPen pen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (state) {
    case ActivityStatus::State::Sending:
        painter.drawLine(QPointF(32, 48), QPointF(32, 17));
        // The arrowhead's apex sits at (32, 16), one unit above the shaft's end, so the round caps
        // join into one tip.
        painter.drawPolyline(QPolygonF({QPointF(19, 29), QPointF(32, 16), QPointF(45, 29)}));
        break;
    case ActivityStatus::State::Idle:
        painter.drawPolyline(QPolygonF({QPointF(18, 33), QPointF(28, 43), QPointF(46, 22)}));
        break;
    case ActivityStatus::State::WaitingForFolder:
        // Outline shapes get a thinner pen of 5, so their many edges do not fill the disc.
        pen.setWidth(5);
        painter.setPen(pen);
        painter.drawPolygon(QPolygonF({QPointF(16, 22), QPointF(27, 22), QPointF(31, 27),
                                       QPointF(48, 27), QPointF(48, 45), QPointF(16, 45)}));
        break;
    case ActivityStatus::State::WaitingForCentral: {
        pen.setWidth(5);
        painter.setPen(pen);
        // The points run top-left, top-right, bottom-left, bottom-right, so the closed outline
        // crosses itself and forms an hourglass.
        painter.drawPolygon(
            QPolygonF({QPointF(21, 16), QPointF(43, 16), QPointF(21, 48), QPointF(43, 48)}));
        break;
    }
    case ActivityStatus::State::Paused:
        painter.drawLine(QPointF(25, 19), QPointF(25, 45));
        painter.drawLine(QPointF(39, 19), QPointF(39, 45));
        break;
    case ActivityStatus::State::Stopped:
        painter.drawLine(QPointF(21, 21), QPointF(43, 43));
        painter.drawLine(QPointF(43, 21), QPointF(21, 43));
        break;
    case ActivityStatus::State::Failed:
        painter.drawLine(QPointF(32, 15), QPointF(32, 37));
        // With the round cap, the point becomes a dot of the pen's width below the line.
        painter.drawPoint(QPointF(32, 48));
        break;
    }
}

} // namespace

QIcon trayPicture(ActivityStatus::State state)
{
    QIcon icon;
    // QIcon picks the stored size nearest to what the panel asks for, so no size has to be scaled
    // from another.
    for (const int side : {16, 22, 24, 32, 48, 64}) {
        QPixmap picture(side, side);
        // Transparent fill, so the corners outside the disc show the panel behind.
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        // For example, at side 24 the scale is 0.375, and the 60-unit disc becomes 22.5 pixels.
        painter.scale(side / 64.0, side / 64.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colourOf(state));
        painter.drawEllipse(QRectF(2, 2, 60, 60));
        drawSign(painter, state);
        // Painting must end before the pixmap is copied into the icon.
        painter.end();
        icon.addPixmap(picture);
    }
    return icon;
}

} // namespace tramora

#include "platform/images_form.h"

#include "platform/translation.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <array>

namespace {

QPixmap Render(QSvgRenderer& renderer, QSize size, qreal devicePixelRatio) {
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

QPixmap Render(const QString& path, QSize size, qreal devicePixelRatio) {
    QSvgRenderer renderer(path);
    return Render(renderer, size, devicePixelRatio);
}

// The logo's line under the name, in the window's language.
QByteArray TranslatedLogo() {
    QFile file(QStringLiteral(":/resources/logo.svg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray logo = file.readAll();
    logo.replace(">Modbus master<",
                 '>' + Translate("Modbus master").toHtmlEscaped().toUtf8() + '<');
    return logo;
}

} // namespace

QPixmap ResultIcon(Outcome outcome, qreal devicePixelRatio) {
    const char* file = OutcomeIconFile(outcome);
    if (!file)
        return {};
    return Render(QString::fromLatin1(file), QSize(kResultIconSize, kResultIconSize),
                  devicePixelRatio);
}

QPixmap TabIcon(int tab, qreal devicePixelRatio) {
    static const std::array<const char*, 3> kFiles = {
        ":/resources/tab_ip.svg", ":/resources/tab_serial.svg", ":/resources/tab_about.svg"};
    if (tab < 0 || tab >= int(kFiles.size()))
        return {};
    return Render(QString::fromLatin1(kFiles[std::size_t(tab)]), QSize(16, 16), devicePixelRatio);
}

QPixmap LogoPicture(qreal devicePixelRatio) {
    QSvgRenderer renderer(TranslatedLogo());
    return Render(renderer, renderer.defaultSize(), devicePixelRatio);
}

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 256})
        icon.addPixmap(Render(QStringLiteral(":/resources/app_icon.svg"), QSize(size, size), 1.0));
    return icon;
}

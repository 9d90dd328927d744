/*
 * Draws a picture into a byte buffer in one of three formats and puts it on disk only once the
 * drawing has succeeded. savePictureAs obtains a path, settles the format from its extension and
 * calls writePicture, which picks the writer for that format. Each writer prepares its own paint
 * device and leaves the painting to paintOn. An empty string from writePicture means success, so a
 * problem text must never be empty.
 */
#include "PictureFile.h"

#include "DesktopFiles.h"
#include "MessageService.h"
#include "WholeFile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

namespace tolvane {

namespace {

constexpr int ScreenDpi = 96;

bool paintOn(QPaintDevice& device, const Picture& picture)
{
    QPainter painter;
    if (!painter.begin(&device)) return false;
    painter.fillRect(QRect(QPoint(0, 0), picture.size), Qt::white);
    picture.paint(painter);
    // Ended here rather than by the destructor, so that a failure is returned and the device has
    // completed its output before the caller goes on to use it.
    return painter.end();
}

bool writePng(const Picture& picture, QIODevice& file)
{
    QImage image(picture.size, QImage::Format_ARGB32);
    // Qt wants dots per metre: 96 / 0.0254 is 3779.5, cut to 3779. It has to be set before
    // painting, since point-sized text is scaled by the image's resolution.
    image.setDotsPerMeterX(static_cast<int>(ScreenDpi / 0.0254));
    image.setDotsPerMeterY(static_cast<int>(ScreenDpi / 0.0254));
    return paintOn(image, picture) && image.save(&file, "PNG");
}

bool writeSvg(const Picture& picture, QIODevice& file)
{
    QSvgGenerator svg;
    svg.setOutputDevice(&file);
    svg.setSize(picture.size);
    svg.setViewBox(QRect(QPoint(0, 0), picture.size));
    svg.setResolution(ScreenDpi);
    svg.setTitle(picture.title);
    return paintOn(svg, picture);
}

// One page exactly the picture's size, at the screen's 96 dpi.
bool writePdf(const Picture& picture, QIODevice& file)
{
    QPdfWriter pdf(&file);
    pdf.setResolution(ScreenDpi);
    pdf.setTitle(picture.title);
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Pixels at 96 dpi become points at 72 to the inch: a picture of 960 x 480 gets a page of 720
    // x 360 points. ExactMatch keeps Qt from swapping in a standard paper size that is nearly the
    // same.
    pdf.setPageSize(QPageSize(QSizeF(picture.size) * 72.0 / ScreenDpi, QPageSize::Point, QString(),
                              QPageSize::ExactMatch));
    return paintOn(pdf, picture);
}

}   // namespace

std::optional<PictureFormat> pictureFormatOf(const QString& path)
{
    // Only what follows the last dot counts: "plot.v2.PNG" gives "png".
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("png")) return PictureFormat::Png;
    if (extension == QLatin1String("svg")) return PictureFormat::Svg;
    if (extension == QLatin1String("pdf")) return PictureFormat::Pdf;
    return std::nullopt;
}

QString writePicture(const Picture& picture, const QString& path, PictureFormat format)
{
    // isEmpty() also holds when just one side is zero or negative.
    if (picture.size.isEmpty()) return QStringLiteral("There is nothing to draw.");
    // Drawn in memory first, then saved whole: a disk that fills up may only
    // say so when the last bytes are flushed.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bool drawn = false;
    switch (format) {
    case PictureFormat::Png:
        drawn = writePng(picture, buffer);
        break;
    case PictureFormat::Svg:
        drawn = writeSvg(picture, buffer);
        break;
    case PictureFormat::Pdf:
        drawn = writePdf(picture, buffer);
        break;
    }
    buffer.close();
    if (!drawn) return QStringLiteral("The picture could not be drawn into it.");
    return SaveWholeFile(path, bytes).value_or(QString());
}

void savePictureAs(QWidget* parent, DesktopFiles& files, MessageService& messages, const Picture& picture,
                   const QString& suggestedName)
{
    QString path = files.chooseFileToSave(
        parent, QStringLiteral("Save The Picture"),
        QDir::current().filePath(suggestedName + QStringLiteral(".png")),
        QStringLiteral("PNG image (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)"));
    if (path.isEmpty()) return;
    // Only a name with no suffix is completed: "plot" becomes "plot.png", while "plot.v2" already
    // has the suffix "v2" and is refused below.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".png");
    const std::optional<PictureFormat> format = pictureFormatOf(path);
    if (!format) {
        messages.messageBox(
            QStringLiteral("The picture was not saved.\rName the file with .png, .svg or .pdf at "
                           "the end to say which kind of file to make."),
            MessageIcon::Exclamation);
        return;
    }
    const QString problem = writePicture(picture, path, *format);
    if (!problem.isEmpty())
        messages.messageBox(QStringLiteral("The picture was not saved.\rThe file %1 could not be written: %2")
                                .arg(QDir::toNativeSeparators(path), problem),
                            MessageIcon::Exclamation);
}

}   // namespace tolvane

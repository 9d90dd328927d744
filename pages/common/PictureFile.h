#pragma once
// Pictures a page saves as files: PNG, SVG or PDF, chosen by the name's
// extension. A page describes its picture by its size and a painting
// function, so that text and lines stay text and lines in SVG and PDF.

#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QPainter;
class QWidget;

namespace tolvane {

class DesktopFiles;
class MessageService;

struct Picture {
    QSize size;                             // in pixels at 96 dpi
    std::function<void(QPainter&)> paint;   // paints within size, on white
    QString title;                          // the SVG's title
};

enum class PictureFormat { Png, Svg, Pdf };

// By the extension, in any case; none for another extension.
std::optional<PictureFormat> pictureFormatOf(const QString& path);

// Writes the picture whole or not at all (an existing file stays as it was
// when writing fails); empty when written, otherwise what went wrong.
QString writePicture(const Picture& picture, const QString& path, PictureFormat format);

// Asks where to save the picture (a name without extension becomes a PNG
// file), writes it and says so when it could not.
void savePictureAs(QWidget* parent, DesktopFiles& files, MessageService& messages, const Picture& picture,
                   const QString& suggestedName);

}   // namespace tolvane

/*
 * Wraps a WeightCanvas in a page and refills it from the network state on loading and on each
 * activation. The constructor creates the controls first, because the layout and the connections
 * use their pointers. The canvas reports the square pointed at straight to the value label, and
 * saving hands the canvas's own painting routine to the picture writer, so the saved tables are
 * drawn by the same code as those on screen.
 */
#include "WeightPicture.h"

#include "NetworkState.h"
#include "PageControls.h"
#include "PictureFile.h"
#include "WeightCanvas.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvane {

namespace {

constexpr QSize DesignSize(10770, 7305);

const QString PointHint = QStringLiteral("Point at a square or click it to see its exact value.");

}   // namespace

WeightPicture::WeightPicture(const PageServices& services, NetworkState& state)
    : Page(services, DesignSize), state_(state)
{
    setWindowTitle(QStringLiteral("Weight Picture Of The Network"));
    createControls();
    createLayout();
    connect(canvas_, &WeightCanvas::pointedAt, valueLabel_, &QLabel::setText);
    connect(close_, &QPushButton::clicked, this, &WeightPicture::unload);
    connect(savePicture_, &QPushButton::clicked, this, &WeightPicture::savePicture);
}

void WeightPicture::createControls()
{
    QWidget* page = content();
    legend_ =
        makeLabel(page, QStringLiteral("WeightLegend"),
                  QStringLiteral("Each weight and threshold (Bias) is a square in a grey cell: white for a "
                                 "positive value, black for a negative one, its area growing with the "
                                 "value's size; the largest value of the network fills its cell."));
    canvas_ = new WeightCanvas(page);
    canvas_->setObjectName(QStringLiteral("WeightCanvas"));
    valueLabel_ = makeLabel(page, QStringLiteral("WeightValueLabel"), PointHint);
    close_ = makeButton(page, QStringLiteral("CloseThisForm"), QStringLiteral("Exit This Page"));
    savePicture_ = makeButton(page, QStringLiteral("SavePicture"), QStringLiteral("Save Picture..."));
    // Saving needs the file service, so the button stays disabled when the page was given none;
    // savePicture checks again before it dereferences the pointer.
    savePicture_->setEnabled(services().files != nullptr);
}

void WeightPicture::createLayout()
{
    auto* page = new QVBoxLayout(content());
    page->setContentsMargins(32, 20, 32, 16);
    page->setSpacing(10);
    page->addWidget(legend_);
    // The canvas alone has a vertical stretch, so spare height goes to the cells.
    page->addWidget(canvas_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(valueLabel_, 1);
    bottom->addWidget(savePicture_);
    bottom->addWidget(close_);
    page->addLayout(bottom);
}

void WeightPicture::onLoad() { redraw(); }

void WeightPicture::onActivate() { redraw(); }

void WeightPicture::redraw()
{
    // The tables hold copies of the weights, so the canvas shows later training only after this
    // call. The label is reset along with them, since its text may quote a value from the previous
    // tables.
    canvas_->setTables(WeightTables(state_));
    valueLabel_->setText(PointHint);
}

void WeightPicture::savePicture()
{
    if (services().files == nullptr) return;
    // The canvas's present size is used because paintTables lays the tables out by the widget's
    // width and height, whatever device the painter draws on.
    const Picture picture{canvas_->size(), [this](QPainter& painter) { canvas_->paintTables(painter); },
                          windowTitle()};
    savePictureAs(this, *services().files, messages(), picture, QStringLiteral("weight-picture"));
}

}   // namespace tolvane

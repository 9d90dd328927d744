#pragma once
// The decision surface page: one output unit's activity over the range of
// one input (a curve) or two (a coloured map with contour lines where an
// output's error reaches the hit criterion), the other inputs held at a
// chosen pattern's values, the patterns marked by their desired output.
// Drawn afresh each time the page is activated, so it follows training.

#include "DecisionSurface.h"
#include "Page.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tolvane {

struct NetworkState;
class SurfaceCanvas;

class SurfacePage : public Page {
    Q_OBJECT

public:
    SurfacePage(const PageServices& services, NetworkState& state);

    const Surface& surface() const;
    const SurfaceChoice& choice() const { return choice_; }

protected:
    void onLoad() override;
    void onActivate() override;

private:
    void createControls();
    void createLayout();
    std::optional<SurfaceChoice> chosenSurface();
    void drawChosen();
    void redraw();
    void savePicture();

    NetworkState& state_;
    SurfaceChoice choice_;

    QLabel* choiceLabel_ = nullptr;
    QLineEdit* outputBox_ = nullptr;
    QLineEdit* xInputBox_ = nullptr;
    QLineEdit* yInputBox_ = nullptr;
    QLineEdit* heldPatternBox_ = nullptr;
    QPushButton* draw_ = nullptr;
    SurfaceCanvas* canvas_ = nullptr;
    QLabel* legend_ = nullptr;
    QPushButton* savePicture_ = nullptr;
    QPushButton* close_ = nullptr;
};

}   // namespace tolvane

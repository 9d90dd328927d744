#pragma once
// The weight picture: every weight and threshold of the network as a Hinton
// diagram (WeightCanvas), labelled as the text report labels them. Pointing
// at or clicking a square shows its exact value. The picture is drawn afresh
// each time the page is activated, so it follows further training.

#include "Page.h"

class QLabel;
class QPushButton;

namespace tolvane {

struct NetworkState;
class WeightCanvas;

class WeightPicture : public Page {
    Q_OBJECT

public:
    WeightPicture(const PageServices& services, NetworkState& state);

protected:
    void onLoad() override;
    void onActivate() override;

private:
    void createControls();
    void createLayout();
    void redraw();
    void savePicture();

    NetworkState& state_;
    QLabel* legend_ = nullptr;
    WeightCanvas* canvas_ = nullptr;
    QLabel* valueLabel_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* savePicture_ = nullptr;
};

}   // namespace tolvane

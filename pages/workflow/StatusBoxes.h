#pragma once
// The setup page's five status boxes, Picture1(1..5): epochs, total SSE,
// change in SSE, hits and misses. The page draws them from the state when it
// is activated; the training run prints into them while it runs. The numbers
// come from the training run, their texts from the workflow's formatter.

#include "NumberText.h"
#include "TrainingRun.h"

#include <QColor>

#include <array>

class QWidget;

namespace tolvane {

class TextDisplay;

class StatusBoxes {
public:
    enum Index { Epochs = 1, TotalSSE = 2, Change = 3, Hits = 4, Misses = 5 };
    static constexpr int Count = 5;

    static QColor green() { return {0, 255, 0}; }
    static QColor red() { return {255, 0, 0}; }
    // The system's button-face colour, the boxes' colour when nothing is judged.
    static QColor buttonFace();

    // Creates the five boxes as children of parent, named Picture1(1..5).
    explicit StatusBoxes(QWidget* parent);

    TextDisplay* box(int index) const { return boxes_.at(index); }

    void clearAll();
    void setBackground(int index, const QColor& colour);

    // Every box cleared and given its line; backgrounds as the judgements say
    // (Unchanged leaves a box's colour as it is).
    void show(const RunStatus& status, const NumberSeparators& separators);

private:
    void judge(int index, Judgement judgement);

    std::array<TextDisplay*, Count + 1> boxes_{};   // index 0 unused
};

}   // namespace tolvane

/*
 * Expresses the density plot as calls on a DrawingSurface, and provides a surface that merely
 * records such calls. A new plot sets the origin, clears, then draws title, axis and dots;
 * darkening adds dots without clearing. Both take dot heights from the state's own random
 * generator, so each plot advances its sequence.
 */
#include "JitterDrawing.h"

#include "NetworkState.h"

#include <cmath>

namespace tolvane {

void RecordingSurface::SetTopLeft(double left, double top)
{
    ops_.push_back({DrawingOp::Kind::TopLeft, left, top, 0, 0, {}});
}
void RecordingSurface::Clear() { ops_.push_back({DrawingOp::Kind::Clear, 0, 0, 0, 0, {}}); }
void RecordingSurface::SetTextPosition(double x, double y)
{
    ops_.push_back({DrawingOp::Kind::TextPosition, x, y, 0, 0, {}});
}
void RecordingSurface::PrintText(const std::string& text)
{
    ops_.push_back({DrawingOp::Kind::Text, 0, 0, 0, 0, text});
}
void RecordingSurface::DrawLine(double x1, double y1, double x2, double y2)
{
    ops_.push_back({DrawingOp::Kind::Line, x1, y1, x2, y2, {}});
}
void RecordingSurface::SetPoint(double x, double y)
{
    ops_.push_back({DrawingOp::Kind::Point, x, y, 0, 0, {}});
}

namespace {

struct TickLabel {
    double x;
    const char* text;
};

constexpr double TickXs[] = {0, 250, 500, 750, 1000};
// Each label starts 40 units left of its tick, as text is placed by its left edge: the tick at 250
// has its label at 210.
constexpr TickLabel TickLabels[] = {{-40, "0.0"}, {210, "0.25"}, {460, "0.50"}, {710, "0.75"}, {960, "1.00"}};

void DrawAxis(DrawingSurface& surface)
{
    surface.DrawLine(0, -5, 1000, -5);
    for (double x : TickXs) surface.DrawLine(x, -51, x, -1);
    for (const TickLabel& label : TickLabels) {
        surface.SetTextPosition(label.x, -190);
        surface.PrintText(label.text);
    }
}

// One dot per pattern, each at a fresh random height.
void DrawDots(DrawingSurface& surface, NetworkState& state, int unit)
{
    // Patterns are numbered from 1. Each dot uses up one random number, so the heights depend on
    // what was drawn from the generator before.
    for (int p = 1; p <= state.NumPatterns; ++p)
        surface.SetPoint(JitterX(state.HiddenResponses(p, unit)), JitterY(state.Random.Next()));
}

}   // namespace

// The activity is narrowed to float before the multiplication, so both steps round in single
// precision.
double JitterX(double activity)
{
    const float x = 1000.0f * static_cast<float>(activity);
    return static_cast<double>(x);
}

// For example, r = 0.0625 gives 62.5, which becomes 62, while 0.1875 gives 187.5 and becomes 188.
double JitterY(float r)
{
    // r has 24 bits, so r x 1000 is exact in a double; nearbyint rounds
    // halves to even in the default rounding mode.
    return std::nearbyint(static_cast<double>(r) * 1000.0);
}

void DrawNewPlot(DrawingSurface& surface, NetworkState& state, int unit, std::string_view typedUnit)
{
    surface.SetTopLeft(PlotLeft, PlotTop);
    surface.Clear();
    surface.SetTextPosition(-125, -450);
    surface.PrintText(
        std::string("Jittered Density Plot Of Hidden Unit ").append(typedUnit).append(" Activities"));
    DrawAxis(surface);
    DrawDots(surface, state, unit);
}

void DarkenPlot(DrawingSurface& surface, NetworkState& state, int unit)
{
    surface.SetTopLeft(PlotLeft, PlotTop);
    for (int repeat = 0; repeat < DarkenRepeats; ++repeat) DrawDots(surface, state, unit);
}

}   // namespace tolvane

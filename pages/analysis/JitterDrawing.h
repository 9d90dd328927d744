#pragma once
// The jittered density plot, drawn on a surface in the plot's logical units:
// x grows to the right, y downward, the visible area's top-left corner is at
// (-250, -500); an activity a lies at x = 1000 a and the dots between y = 0
// and y = 1000, below the axis. Standard library only: the page draws on a
// widget, the tests on a recording surface behind the same interface.

#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

struct NetworkState;

inline constexpr double PlotLeft = -250;
inline constexpr double PlotTop = -500;

// The five operations the plot uses, in logical units and the surface's
// foreground colour.
class DrawingSurface {
public:
    virtual ~DrawingSurface() = default;
    virtual void SetTopLeft(double left, double top) = 0;
    virtual void Clear() = 0;
    virtual void SetTextPosition(double x, double y) = 0;
    // Prints at the current text position (its top-left corner).
    virtual void PrintText(const std::string& text) = 0;
    virtual void DrawLine(double x1, double y1, double x2, double y2) = 0;
    virtual void SetPoint(double x, double y) = 0;

protected:
    DrawingSurface() = default;
    DrawingSurface(const DrawingSurface&) = default;
    DrawingSurface& operator=(const DrawingSurface&) = default;
};

// What was drawn, in order.
struct DrawingOp {
    enum class Kind { TopLeft, Clear, TextPosition, Text, Line, Point };
    Kind kind = Kind::Point;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string text;
    bool operator==(const DrawingOp&) const = default;
};

class RecordingSurface : public DrawingSurface {
public:
    void SetTopLeft(double left, double top) override;
    void Clear() override;
    void SetTextPosition(double x, double y) override;
    void PrintText(const std::string& text) override;
    void DrawLine(double x1, double y1, double x2, double y2) override;
    void SetPoint(double x, double y) override;

    const std::vector<DrawingOp>& Ops() const { return ops_; }
    void Forget() { ops_.clear(); }

private:
    std::vector<DrawingOp> ops_;
};

// Where a hidden activity's dot goes across: 1000 a in single precision.
double JitterX(double activity);
// A random number r in [0, 1) times 1000, rounded half to even: 0..1000.
double JitterY(float r);

// "Ok": a clean surface, the title (with the unit as typed), the axis, its
// ticks and labels, and one dot per pattern for hidden unit `unit`.
void DrawNewPlot(DrawingSurface& surface, NetworkState& state, int unit, std::string_view typedUnit);
// "Darken": 25 more dots per pattern for `unit`, on what is there.
void DarkenPlot(DrawingSurface& surface, NetworkState& state, int unit);

inline constexpr int DarkenRepeats = 25;

}   // namespace tolvane

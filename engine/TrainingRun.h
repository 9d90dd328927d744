#pragma once
// A training run of the setup page, epoch by epoch, without any window: the
// page starts it, asks for as many epochs as it likes between repaints, paints
// the status it hands back, and finishes it. Every number the run shows or
// records (printouts, SSE history, stop tests) is decided here, so a run driven
// in slices gives exactly what one uninterrupted loop gives.

#include "PublicStuff.h"

#include <array>
#include <string>

namespace tolvane {

// The separators of the system's number texts.
struct NumberSeparators {
    std::string Decimal = ".";
    std::string Group = ",";
};

// What the five status boxes show: index 1 epochs, 2 total SSE, 3 change in
// SSE, 4 hits, 5 misses (index 0 unused).
enum class Shade { Keep, ButtonFace, Green, Red };

struct StatusTexts {
    std::array<std::string, 6> Text;
    std::array<Shade, 6> Background{};   // Keep: leave the box's colour as it is
};

// The boxes as the setup page shows them when it is activated over a network
// that stays in place: epochs, total SSE, hits (green when all are hits,
// otherwise red) and misses from the state; the change box empty on button face.
StatusTexts StatusOfState(const NetworkState& state, const NumberSeparators& separators);

class TrainingRun {
public:
    TrainingRun(NetworkState& state, NumberSeparators separators);

    // Starts the run: a fresh start counts epochs from 0; the units get their
    // types from the network type; at epoch 0 the SSE history restarts with
    // the untrained network's total SSE. A fault here leaves nothing trained.
    [[nodiscard]] MaybeFault Begin();

    // One epoch: order, online learning, measurement in file order, the
    // printout and history row every print interval, and the stop tests.
    [[nodiscard]] MaybeFault RunEpoch();

    // True once a stop test fired or a stop was requested after an epoch.
    bool Stopped() const { return stopped_; }

    // Ends the run at the next epoch boundary as if a stop test fired there.
    void RequestStop() { stopRequested_ = true; }

    // The final printout, and the closing history row: appended whenever the
    // epochs since the last printout are fewer than the print interval, which
    // after a printout epoch (count reset to 0) records that epoch twice.
    StatusTexts Finish();

    // The status of the last printout; PrintoutCount() tells how many this run made.
    const StatusTexts& LastPrintout() const { return lastPrintout_; }
    int PrintoutCount() const { return printouts_; }

    // Epochs trained since Begin, for the progress bar.
    int EpochsThisRun() const { return epochsThisRun_; }

private:
    void Printout();
    void AppendHistoryRow();
    std::string EpochsText() const;
    std::string SSEText() const;
    std::string HitsText() const;
    std::string MissesText() const;

    NetworkState& state_;
    NumberSeparators separators_;
    double previousSSE_ = 0;
    double change_ = 0;
    int sincePrintout_ = 0;
    int printouts_ = 0;
    int epochsThisRun_ = 0;
    bool stopped_ = false;
    bool stopRequested_ = false;
    StatusTexts lastPrintout_;
};

}   // namespace tolvane

#pragma once
// How a page opens another without naming it. Page libraries never link each
// other: a page asks the routes for the page it wants, and the program (app/)
// answers with the real pages, while a page's tests may answer with their own.
// Every route loads the page it opens when it is not loaded and shows it on top.

#include <QString>

namespace tolvane {

// The two start-range pages of the setup page.
enum class StartRange { Weights, Thresholds };

// The pages that examine a trained network, in the post-training page's order.
// The workbook, between the probe and the report there, is built on that page
// itself and has no route.
enum class AnalysisItem { Probe, TextSummary, SSEPlot, JitterPlots };

// The pictures of a trained network opened beside the analysis list.
enum class PictureItem { Weights, DecisionSurface };

class PageRoutes {
public:
    virtual ~PageRoutes() = default;

    // The load page, loaded afresh: a new problem starts there.
    virtual void openLoad() = 0;
    // The setup page over the problem in the state.
    virtual void openSetup() = 0;
    // Unloads the setup page when it is loaded.
    virtual void closeSetup() = 0;
    // The post-training page over the trained network.
    virtual void openPostTraining() = 0;
    // A start-range page already open is brought on top rather than opened twice.
    virtual void openStartRange(StartRange which) = 0;
    virtual void openAnalysis(AnalysisItem item) = 0;
    virtual void openPicture(PictureItem item) = 0;
    // Testing the trained network on a new problem.
    virtual void openGeneralisation() = 0;
    // A saved network (the user chooses one when path is empty), with its
    // patterns: once it has been read and checked it replaces the network in
    // place and every page, and the post-training page opens over it above the
    // setup page. Anything refused or cancelled leaves everything as it was.
    virtual void openSavedNetwork(const QString& path = {}) = 0;

protected:
    PageRoutes() = default;
    PageRoutes(const PageRoutes&) = default;
    PageRoutes& operator=(const PageRoutes&) = default;
};

}   // namespace tolvane

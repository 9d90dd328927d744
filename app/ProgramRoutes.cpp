#include "ProgramRoutes.h"

#include "BiasStart.h"
#include "Generalize.h"
#include "JitterPlot.h"
#include "LoadFile.h"
#include "MessageService.h"
#include "Multilayer.h"
#include "Navigator.h"
#include "NetworkFiles.h"
#include "NetworkState.h"
#include "PlotSSEdata.h"
#include "ProbeNetwork.h"
#include "ProgramMenus.h"
#include "SaveResults.h"
#include "SurfacePage.h"
#include "TestMultilayer.h"
#include "WeightPicture.h"
#include "WeightStart.h"

namespace tolvane {

ProgramRoutes::ProgramRoutes(Navigator& navigator, MessageService& messages, NetworkState& state,
                             DesktopFiles* files)
    : services_{navigator, messages, this, files}, state_(state)
{
    // Every page the program loads carries its menus.
    QObject::connect(&navigator, &Navigator::pageLoaded, &navigator,
                     [this](Page* page) { InstallProgramMenus(*page, *this, state_); });
}

// The page of type P that is loaded, or a new one; shown on top either way.
template <typename P>
void ProgramRoutes::openOnce()
{
    P* page = services_.navigator.loadedPage<P>();
    if (page == nullptr) page = services_.navigator.load<P>(services_, state_);
    page->showPage();
}

void ProgramRoutes::openLoad() { services_.navigator.load<LoadFile>(services_, state_)->showPage(); }

void ProgramRoutes::openSetup() { openOnce<Multilayer>(); }

void ProgramRoutes::closeSetup()
{
    if (auto* setup = services_.navigator.loadedPage<Multilayer>()) setup->unload();
}

// One post-training page at most: "Test Recall" again brings it on top.
void ProgramRoutes::openPostTraining() { openOnce<TestMultilayer>(); }

void ProgramRoutes::openStartRange(StartRange which)
{
    if (which == StartRange::Weights)
        openOnce<WeightStart>();
    else
        openOnce<BiasStart>();
}

// An analysis page examines the network and problem it was opened for. One
// still open from an earlier network or problem acts no more, so choosing it
// again closes it and opens it afresh over the network as it stands; one of
// the present network is brought on top.
template <typename P, typename... Extra>
void ProgramRoutes::openForCurrentNetwork(Extra&... extra)
{
    auto& navigator = services_.navigator;
    P* page = navigator.loadedPage<P>();
    if (page != nullptr && page->openedFor() != GenerationOf(state_)) {
        page->unload();
        page = nullptr;
    }
    if (page == nullptr) page = navigator.load<P>(services_, state_, extra...);
    page->showPage();
}

void ProgramRoutes::openAnalysis(AnalysisItem item)
{
    switch (item) {
    case AnalysisItem::Probe:
        openForCurrentNetwork<ProbeNetwork>(*printing_);
        break;
    case AnalysisItem::SSEPlot:
        openForCurrentNetwork<PlotSSEdata>(*printing_);
        break;
    case AnalysisItem::JitterPlots:
        openForCurrentNetwork<JitterPlot>();
        break;
    case AnalysisItem::TextSummary:
        openForCurrentNetwork<SaveResults>();
        break;
    }
}

void ProgramRoutes::openPicture(PictureItem item)
{
    switch (item) {
    case PictureItem::Weights:
        openOnce<WeightPicture>();
        break;
    case PictureItem::DecisionSurface:
        openOnce<SurfacePage>();
        break;
    }
}

void ProgramRoutes::openGeneralisation() { openOnce<Generalize>(); }

// Every page of the network before goes; the setup page is loaded before the
// network is taken up (loading applies its defaults to the state) and then
// shows the network's own settings.
void ProgramRoutes::openSavedNetwork(const QString& path)
{
    std::optional<OpenedNetwork> opened = ReadNetworkToOpen(services_, path);
    if (!opened) return;
    auto& navigator = services_.navigator;
    for (Page* page : navigator.loadedPages()) page->unload();
    state_.FreshStart = false;
    auto* setup = navigator.load<Multilayer>(services_, state_);
    TakeUpSavedNetwork(state_, std::move(opened->Saved), std::move(opened->Patterns), opened->PatternPath);
    setup->showOpenedNetwork();
    setup->showPage();
    openPostTraining();
}

}   // namespace tolvane

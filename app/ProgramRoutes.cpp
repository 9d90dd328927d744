#include "ProgramRoutes.h"

#include "BiasStart.h"
#include "Generalize.h"
#include "JitterPlot.h"
#include "LoadFile.h"
#include "MessageService.h"
#include "Multilayer.h"
#include "Navigator.h"
#include "ProgramMenus.h"
#include "NetworkFiles.h"
#include "PlotSSEdata.h"
#include "ProbeNetwork.h"
#include "SaveResults.h"
#include "TestMultilayer.h"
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

// The workbook comes later.
void ProgramRoutes::openAnalysis(AnalysisItem item)
{
    auto& navigator = services_.navigator;
    switch (item) {
    case AnalysisItem::Probe:
        if (auto* probe = navigator.loadedPage<ProbeNetwork>()) probe->showPage();
        else navigator.load<ProbeNetwork>(services_, state_, *printing_)->showPage();
        break;
    case AnalysisItem::SSEPlot:
        if (auto* chart = navigator.loadedPage<PlotSSEdata>()) chart->showPage();
        else navigator.load<PlotSSEdata>(services_, state_, *printing_)->showPage();
        break;
    case AnalysisItem::JitterPlots:
        openOnce<JitterPlot>();
        break;
    case AnalysisItem::TextSummary:
        openOnce<SaveResults>();
        break;
    default:
        notAvailableYet();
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

void ProgramRoutes::notAvailableYet()
{
    services_.messages.messageBox(QStringLiteral("This part of the program is not available yet."));
}

}   // namespace tolvane

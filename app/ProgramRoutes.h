#pragma once
// The routes of the program: every page a route opens, over the one network
// state. The only place that names the pages of more than one page library.

#include "PageRoutes.h"

#include "Page.h"
#include "PrintService.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace tolvane {

struct NetworkState;

class ProgramRoutes : public PageRoutes {
public:
    // files: where summaries go and how they open, and the file dialogs.
    // Without it summaries stay in the temporary folder, unopened, and every
    // file dialog counts as cancelled.
    ProgramRoutes(Navigator& navigator, MessageService& messages, NetworkState& state,
                  DesktopFiles* files = nullptr);

    // What every page is given: the navigator, the messages and these routes.
    const PageServices& services() const { return services_; }
    // The printer the analysis pages print on: the system's unless a test
    // gives another (for pages loaded from then on).
    void usePrintService(PrintService& printing) { printing_ = &printing; }
    // How the pages loaded from then on learn the memory they may still fill
    // (the system's available memory when none is given).
    void useAvailableMemory(std::function<std::uint64_t()> measure)
    {
        services_.availableMemory = std::move(measure);
    }
    // What the pages loaded from then on remember between sessions.
    void useProgramMemory(ProgramMemory& memory) { services_.memory = &memory; }

    void openLoad() override;
    void openSetup() override;
    void closeSetup() override;
    void openPostTraining() override;
    void openStartRange(StartRange which) override;
    void openAnalysis(AnalysisItem item) override;
    void openPicture(PictureItem item) override;
    void openGeneralisation() override;
    void openSavedNetwork(const QString& path = {}) override;

private:
    template <typename P>
    void openOnce();
    template <typename P, typename... Extra>
    void openForCurrentNetwork(Extra&... extra);

    PageServices services_;
    NetworkState& state_;
    SystemPrintService systemPrinting_;
    PrintService* printing_ = &systemPrinting_;
};

}   // namespace tolvane

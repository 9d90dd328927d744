/*
 * Builds the question page and passes control on once the user answers. The constructor creates
 * the controls, lays them out and then wires the buttons. One answer goes to endProgram(); the
 * other loads the working page with the same services, state and platform, so both pages act on
 * one shared record, and then unloads this page.
 */
#include "Start.h"

#include "Navigator.h"
#include "PageControls.h"
#include "Uninstall.h"
#include "UninstallControls.h"
#include "UninstallState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvane::uninstall {

namespace {

// Design size in twips.
constexpr QSize DesignSize(4680, 2190);

}   // namespace

Start::Start(const PageServices& services, UninstallState& state, UninstallPlatform& platform)
    : Page(services, DesignSize), state_(state), platform_(platform)
{
    setWindowTitle(QStringLiteral("Uninstall"));
    // Must come first: the two calls after it use the pointers set here, which are null until
    // then.
    createControls();
    createLayout();
    connectSignals();
}

// While the flag is false, Uninstall::onActivate() returns at once and so does not take ToolFound,
// false by default, for the user giving up.
void Start::onLoad() { state_.LocatePageShown = false; }

void Start::createControls()
{
    QWidget* page = content();
    question_ = makeQuestion(page, QStringLiteral("Label1"), QStringLiteral("Uninstall Tolvane?"));
    question_->setAlignment(Qt::AlignCenter);
    yes_ = makeAnswerButton(page, QStringLiteral("Yes"), QStringLiteral("Yes"));
    cancel_ = makeAnswerButton(page, QStringLiteral("Cancel"), QStringLiteral("Cancel"));
}

void Start::createLayout()
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(yes_);
    buttons->addSpacing(16);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);

    auto* page = new QVBoxLayout(content());
    page->setContentsMargins(16, 16, 16, 16);
    page->addStretch(1);
    page->addWidget(question_);
    page->addStretch(1);
    page->addLayout(buttons);
}

void Start::connectSignals()
{
    connect(yes_, &QPushButton::clicked, this, &Start::uninstall);
    connect(cancel_, &QPushButton::clicked, this, &Start::endProgram);
}

// The Uninstall page runs its steps while it loads; this page's buttons stay
// off meanwhile, so a second click cannot start a second removal.
void Start::uninstall()
{
    yes_->setEnabled(false);
    cancel_->setEnabled(false);
    navigator().load<Uninstall>(services(), state_, platform_);
    unload();
}

}   // namespace tolvane::uninstall

#include "HelpPage.h"

#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

// The text is compiled into a static library: naming it keeps it linked.
// Outside any namespace, as Qt's resource initialiser is.
static void InitHelpResources() { Q_INIT_RESOURCE(help); }

namespace tolvane {

namespace {

constexpr QSize DesignSize(12000, 10000);

QString ReadmeText()
{
    InitHelpResources();
    QFile readme(QStringLiteral(":/README.md"));
    if (!readme.open(QIODevice::ReadOnly)) return QStringLiteral("The README is missing from this build.");
    return QString::fromUtf8(readme.readAll());
}

}   // namespace

HelpPage::HelpPage(const PageServices& services) : Page(services, DesignSize)
{
    setWindowTitle(QStringLiteral("Tolvane Help"));
    auto* text = new QTextBrowser(content());
    text->setObjectName(QStringLiteral("HelpText"));
    text->setOpenExternalLinks(true);
    text->setMarkdown(ReadmeText());
    auto* layout = new QVBoxLayout(content());
    layout->addWidget(text);
}

}   // namespace tolvane

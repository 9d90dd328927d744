/*
 * Drives pages as a user and the event loop would: clicks, resizes, covers and uncovers them, and
 * waits on conditions by handling events in short passes. Setup failures end the program through
 * qFatal, while waits that run out of time return false to the test. Destroying unloaded pages
 * needs an explicit delivery of deferred deletions, which the waits include.
 */
#include "PageTestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

namespace pagetest {

void activateAgain(PageWorld& world)
{
    auto* cover = world.navigator.load<CoverPage>(world.services());
    cover->showPage();
    cover->unload();
    destroyUnloadedPages();
}

void destroyUnloadedPages() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

void writeFile(const QString& directory, const QString& name, const QByteArray& content)
{
    QFile file(QDir(directory).filePath(name));
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(file.fileName()));
    file.write(content);
}

PatternFileDirectory::PatternFileDirectory(const Files& files) : previous_(QDir::currentPath())
{
    if (!directory_.isValid()) qFatal("cannot make a temporary directory");
    for (const auto& [name, content] : files) writeFile(directory_.path(), name, content);
    if (!QDir::setCurrent(directory_.path())) qFatal("cannot enter %s", qPrintable(directory_.path()));
}

// This body runs before directory_ is destroyed, so the process has left the folder when it is
// removed.
PatternFileDirectory::~PatternFileDirectory() { QDir::setCurrent(previous_); }

bool waitUntil(const std::function<bool()>& done, int boundMs)
{
    const QDeadlineTimer deadline(boundMs, Qt::PreciseTimer);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        // One pass over what is pending, not a wait for more: a run posts its
        // next slice from each one, and the condition is looked at between them.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // processEvents alone can leave deferred deletions pending when no event loop is running.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qSleep(1);   // not a busy loop while another thread works
    }
    return true;
}

bool resizePage(QWidget* page, QSize size)
{
    page->resize(size);
    if (!waitUntil([&] { return page->size() == size; })) return false;
    // Delivers what the size change itself posted, such as layout requests, before the caller
    // looks at the page.
    QCoreApplication::sendPostedEvents();
    return true;
}

void clickOn(QAbstractButton* button)
{
    if (!button) qFatal("no button to click");
    const bool indicator = qobject_cast<QRadioButton*>(button) || qobject_cast<QCheckBox*>(button);
    // The indicator sits at the left: 8 pixels in, or the middle of a narrower button, so a width
    // of 10 gives 5.
    const QPoint where =
        indicator ? QPoint(std::min(8, button->width() / 2), button->height() / 2) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, {}, where);
}

QString captionOf(const QWidget* control)
{
    // A null control fails each cast and ends as an empty text.
    if (const auto* label = qobject_cast<const QLabel*>(control)) return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
    if (const auto* frame = qobject_cast<const QGroupBox*>(control)) return frame->title();
    if (const auto* box = qobject_cast<const QLineEdit*>(control)) return box->text();
    return control ? control->windowTitle() : QString();
}

}   // namespace pagetest

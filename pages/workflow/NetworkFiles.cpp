/*
 * Saves the network in the state through a file dialog, and reads a saved one back together with
 * its patterns. Opening runs in a fixed order: choose the file, read it, locate its pattern file,
 * read that into a scratch state, then compare the two; each step can end the attempt with an
 * empty result. The caller receives network, patterns and path as one bundle, so the program's own
 * state is not written here. The file dialogs and the program memory are optional and tested for
 * null before use, while the message service is taken as present.
 */
#include "NetworkFiles.h"

#include "DesktopFiles.h"
#include "MemoryAvailableTo.h"
#include "MessageService.h"
#include "Page.h"
#include "PatternFile.h"
#include "PatternFileRefusal.h"
#include "ProgramMemory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tolvane {

namespace {

const QString NetworkFilter = QStringLiteral("Saved networks (*.tolnet)");
const QString PatternFilter = QStringLiteral("Pattern files (*.net)");

// Paths are QString in the dialogs but std::string in the state and the network file, so each
// crossing goes through this pair. toStdString on the QString itself would give UTF-8, which need
// not be the encoding used for file names.
std::string Encoded(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString Decoded(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// Where an open dialog starts: beside the last network, else the current folder.
QString StartFolder(const PageServices& services)
{
    if (services.memory != nullptr && !services.memory->recentNetworks().isEmpty())
        return QFileInfo(services.memory->recentNetworks().first()).absolutePath();
    return QDir::currentPath();
}

// Where a save dialog starts: the pattern file's folder and name, as .tolnet.
QString SuggestedName(const NetworkState& state)
{
    const QFileInfo patterns(
        Decoded(state.PatternFilePath.empty() ? state.PatternFileName : state.PatternFilePath));
    // completeBaseName drops only the last suffix, so "xor.v2.net" is offered as "xor.v2.tolnet".
    // With no pattern name at all the offer is "network.tolnet".
    const QString name =
        patterns.completeBaseName().isEmpty() ? QStringLiteral("network") : patterns.completeBaseName();
    const QString folder = state.PatternFilePath.empty() ? QDir::currentPath() : patterns.absolutePath();
    return QDir(folder).filePath(name + QStringLiteral(".tolnet"));
}

// The pattern file a saved network goes with: where it was, else beside the
// saved network, else where the user points.
QString FindPatternFile(const PageServices& services, const PatternFileRecord& record,
                        const QString& networkPath)
{
    const QString recorded = Decoded(record.Path);
    // isFile is false for a folder as well as for a missing file, so both fall through to the next
    // place. A hit goes by name alone; whether the patterns are still the same is left to the
    // caller's MatchPatterns.
    if (!recorded.isEmpty() && QFileInfo(recorded).isFile()) return recorded;
    const QString beside = QFileInfo(networkPath).dir().filePath(Decoded(record.Name));
    if (!record.Name.empty() && QFileInfo(beside).isFile()) return beside;
    services.messages.messageBox(
        QStringLiteral("The pattern file this network was trained on, %1, is no longer at\r%2.\r"
                       "Please choose it, or another file of the same shape, to open the network on.")
            .arg(Decoded(record.Name), QDir::toNativeSeparators(recorded.isEmpty() ? beside : recorded)),
        MessageIcon::Exclamation);
    // An empty result stands for a missing dialog service as well as a cancelled dialog, and the
    // caller gives up on it without a further message.
    if (services.files == nullptr) return {};
    return services.files->chooseFileToOpen(nullptr, QStringLiteral("Find The Pattern File"),
                                            QFileInfo(networkPath).absolutePath(), PatternFilter);
}

bool AcceptsOtherValues(const PageServices& services, const PatternFileRecord& record,
                        const QString& patternPath)
{
    const QString question =
        QStringLiteral("%1 is not the pattern file this network was trained on: it has the same numbers of "
                       "inputs and outputs, but its patterns are not the same as those of %2.\r"
                       "Open the network on it anyway? Its epoch count then starts again at 0.")
            .arg(QFileInfo(patternPath).fileName(), Decoded(record.Name));
    return services.messages.messageBox(question, MessageIcon::Question, MessageButtons::YesNo)
        == MessageAnswer::Yes;
}

// Only tells the user; the caller has to abandon the opening itself.
void RefuseShape(const PageServices& services, const PatternFileRecord& record, const TrainingSet& patterns,
                 const QString& patternPath)
{
    services.messages.messageBox(
        QStringLiteral("%1 has %2 outputs and %3 inputs, but the network has %4 outputs and %5 inputs.\r"
                       "The network was not opened.")
            .arg(QFileInfo(patternPath).fileName())
            .arg(patterns.NumOutputs)
            .arg(patterns.NumInputs)
            .arg(record.NumOutputs)
            .arg(record.NumInputs),
        MessageIcon::Exclamation);
}

}   // namespace

QString SeedText(const NetworkState& state)
{
    // The flag decides, not the number, so a drawn seed of 0 still shows as "Seed: 0".
    if (!state.Start.Drawn) return QStringLiteral("Seed: none yet");
    return QStringLiteral("Seed: %1").arg(state.Start.RunSeed);
}

QString SaveNetworkAs(const PageServices& services, const NetworkState& state)
{
    if (services.files == nullptr) return {};
    QString path = services.files->chooseFileToSave(nullptr, QStringLiteral("Save Network"),
                                                    SuggestedName(state), NetworkFilter);
    if (path.isEmpty()) return {};
    if (!path.endsWith(QStringLiteral(".tolnet"))) path += QStringLiteral(".tolnet");
    // A value here is the reason for a failure; an empty optional means the file was written and
    // its path may join the recent networks.
    if (auto reason = SaveNetworkFile(state, Encoded(path))) {
        services.messages.messageBox(
            QStringLiteral("The network could not be saved as %1.\r%2")
                .arg(QDir::toNativeSeparators(path), QString::fromStdString(*reason)),
            MessageIcon::Exclamation);
        return {};
    }
    if (services.memory != nullptr) services.memory->rememberNetwork(path);
    return path;
}

std::optional<OpenedNetwork> ReadNetworkToOpen(const PageServices& services, QString path)
{
    if (path.isEmpty() && services.files != nullptr)
        path = services.files->chooseFileToOpen(nullptr, QStringLiteral("Open Network"),
                                                StartFolder(services), NetworkFilter);
    // Still empty when the user cancelled or there is no dialog service; both end quietly.
    if (path.isEmpty()) return std::nullopt;

    NetworkFileResult read = ReadNetworkFile(Encoded(path));
    if (read.Error) {
        services.messages.messageBox(
            QStringLiteral("The network in %1 could not be opened.\r%2")
                .arg(QDir::toNativeSeparators(path), QString::fromStdString(read.Error->Message)),
            MessageIcon::Exclamation);
        return std::nullopt;
    }
    // This refers into read.Saved, so it must not be used once read.Saved is moved out in the
    // final return.
    const PatternFileRecord& record = read.Saved->Patterns;
    const QString patternPath = FindPatternFile(services, record, path);
    if (patternPath.isEmpty()) return std::nullopt;

    // The reader fills a whole NetworkState. A local one takes the patterns, so a refused file or
    // a "No" further down leaves the problem in place untouched.
    NetworkState scratch;
    if (auto error = ReadPatternFile(scratch, Encoded(patternPath), MemoryAvailableTo(services))) {
        showPatternFileRefusal(services.messages, *error, MessageIcon::Exclamation);
        return std::nullopt;
    }
    // For a network with 2 inputs and 1 output, a file with 3 inputs is refused outright, while
    // one with 2 inputs and 1 output but an altered value leads to the question.
    switch (MatchPatterns(record, TrainingSetOf(scratch))) {
    case PatternMatch::Same:
        break;
    case PatternMatch::OtherValues:
        if (!AcceptsOtherValues(services, record, patternPath)) return std::nullopt;
        break;
    case PatternMatch::OtherShape:
        RefuseShape(services, record, TrainingSetOf(scratch), patternPath);
        return std::nullopt;
    }
    // Both paths are remembered only after the last check, so a refused or cancelled opening does
    // not enter the recent lists.
    if (services.memory != nullptr) {
        services.memory->rememberNetwork(path);
        services.memory->rememberPatternFile(patternPath);
    }
    return OpenedNetwork{std::move(*read.Saved), std::move(TrainingSetOf(scratch)), Encoded(patternPath)};
}

}   // namespace tolvane

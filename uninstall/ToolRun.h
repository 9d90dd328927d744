#pragma once
// A removal tool the uninstaller started: what it writes, as it comes, and how
// it ended. The platform feeds it from the running program; a test can feed
// it itself.

#include <QByteArray>
#include <QObject>

#include <optional>

namespace tolvane::uninstall {

class ToolRun : public QObject {
    Q_OBJECT

public:
    explicit ToolRun(QObject* parent = nullptr);

    // What the tool wrote (its output and errors, in order) since the last call.
    QByteArray takeOutput();
    bool hasEnded() const { return ended_; }
    // The code it ended with by itself; none when it was stopped or crashed.
    std::optional<int> exitCode() const { return exitCode_; }

    // For whoever runs the tool.
    void receive(const QByteArray& bytes);
    void end(std::optional<int> exitCode);

signals:
    void outputArrived();
    void ended();

private:
    QByteArray output_;
    bool ended_ = false;
    std::optional<int> exitCode_;
};

}   // namespace tolvane::uninstall

/*
 * Buffers output until it is taken, and stores it or the exit code before signalling, so directly
 * connected slots find it.
 */
#include "ToolRun.h"

#include <utility>

namespace tolvane::uninstall {

ToolRun::ToolRun(QObject* parent) : QObject(parent) {}

QByteArray ToolRun::takeOutput() { return std::exchange(output_, {}); }

void ToolRun::receive(const QByteArray& bytes)
{
    if (bytes.isEmpty()) return;
    output_ += bytes;
    emit outputArrived();
}

void ToolRun::end(std::optional<int> exitCode)
{
    // A repeated end keeps the first code and emits nothing.
    if (ended_) return;
    ended_ = true;
    exitCode_ = exitCode;
    emit ended();
}

}   // namespace tolvane::uninstall

/*
 * Routes Qt's messages through one shared, mutex-guarded state so that a fatal one ends the
 * process with status 1. While `holding` is set, other messages are copied into `held`; release()
 * replays them through the handler that was installed before, either from platformStarted() or
 * just ahead of the fatal text. Later messages go straight to that earlier handler.
 */
#include "runtime/qt/startup/fatal_handler.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace veltrano::qt {

namespace {

// A message of Qt's held back, with copies of what its context points to.
struct HeldMessage {
    QtMsgType type;
    std::optional<std::string> file, function, category;
    int line;
    QString text;
};

// Null becomes nullopt, distinct from an empty string, so pointed() gives the earlier handler null
// again; building a std::string from null would be undefined.
std::optional<std::string> copied(const char *s)
{
    return s != nullptr ? std::optional<std::string>(s) : std::nullopt;
}

const char *pointed(const std::optional<std::string> &s) { return s ? s->c_str() : nullptr; }

struct FatalHandler {
    std::mutex lock;
    std::string headline;
    bool holding = true;
    std::vector<HeldMessage> held;
    QtMessageHandler previous = nullptr;

    // Called with the lock taken.
    void release()
    {
        for (const HeldMessage &m : held) {
            const QMessageLogContext context(pointed(m.file), m.line, pointed(m.function),
                                             pointed(m.category));
            previous(m.type, context, m.text);
        }
        held.clear();
        holding = false;
    }
};

// Never destroyed: Qt may still log while the program's statics are.
FatalHandler &fatalHandler()
{
    static auto *handler = new FatalHandler;
    return *handler;
}

}  // namespace

void installFatalHandler(std::string headline)
{
    FatalHandler &h = fatalHandler();
    const std::lock_guard guard(h.lock);
    h.headline = std::move(headline);
    h.holding = true;
    // A repeated call only replaces the headline and starts holding again. Installing twice would
    // make this handler its own `previous`, and passing a message on would call back into itself.
    if (h.previous != nullptr)
        return;
    h.previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            FatalHandler &h = fatalHandler();
            const std::lock_guard guard(h.lock);
            if (type != QtFatalMsg) {
                if (h.holding)
                    h.held.push_back({type, copied(context.file), copied(context.function),
                                      copied(context.category), context.line, message});
                else
                    h.previous(type, context, message);
                return;
            }
            if (!h.headline.empty())
                std::fprintf(stderr, "%s\n", h.headline.c_str());
            std::fflush(stderr);
            h.release();
            // Qt's message whole: its later lines list the platforms it has.
            const QByteArray text = message.trimmed().toLocal8Bit();
            std::fprintf(stderr, "%s\n", text.constData());
            std::fflush(stderr);
            // _Exit skips static destructors and atexit handlers and need not flush stdio, hence
            // the fflush before it.
            std::_Exit(1);
        });
}

// Before any install `held` is empty, so release() never reaches the null `previous`.
void platformStarted()
{
    FatalHandler &h = fatalHandler();
    const std::lock_guard guard(h.lock);
    h.release();
}

}  // namespace veltrano::qt

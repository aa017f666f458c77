#include "platform/ModalDialogs.h"

#include "platform/NestedEventLoop.h"

namespace tandril {
namespace {

// The question is asked inside a loop owned by the asker, unless the asker has gone already.
template <typename Answer, typename Run>
Answer askInLoop(QObject* asker, Run run) {
    if (asker && NestedEventLoop::isRetired(asker))
        return Answer{};
    NestedEventLoop loop(asker);
    return run(loop);
}

} // namespace

ModalDialogs::~ModalDialogs() = default;

AlertResponse ModalDialogs::ask(const AlertRequest& request, QObject* asker) {
    return askInLoop<AlertResponse>(asker, [&](NestedEventLoop& loop) { return runAlert(request, loop); });
}

std::optional<QList<QUrl>> ModalDialogs::ask(const OpenPanelRequest& request, QObject* asker) {
    return askInLoop<std::optional<QList<QUrl>>>(
        asker, [&](NestedEventLoop& loop) { return runOpenPanel(request, loop); });
}

std::optional<QUrl> ModalDialogs::ask(const SavePanelRequest& request, QObject* asker) {
    return askInLoop<std::optional<QUrl>>(asker,
                                          [&](NestedEventLoop& loop) { return runSavePanel(request, loop); });
}

} // namespace tandril

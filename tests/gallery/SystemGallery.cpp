/*
 * Gallery states for the CPU wing. Each state, when rendered, builds a fresh CpuScene and feeds it
 * one sample unless `busy` is empty. It then loads CpuTrailing on the scene's model and parks the
 * scene in `keep`, so the model outlives the render function.
 */
#include "Gallery.h"
#include "WingScenes.h"

#include <memory>

namespace orlet::gallery {

namespace {

State cpu(const char* state, std::optional<int> busy) {
    const QSizeF size(40, 22);
    return {QStringLiteral("cpu-trailing"), QString::fromUtf8(state), size,
            [size, busy](test::ViewHarness& harness, std::vector<std::any>& keep) {
                auto scene = std::make_shared<CpuScene>();
                if (busy) {
                    scene->sample(*busy);
                }
                harness.load(QStringLiteral("Orlet.System"), QStringLiteral("CpuTrailing"),
                             {{QStringLiteral("model"), QVariant::fromValue(&scene->model)}}, size);
                keep.emplace_back(scene);
            }};
}

} // namespace

std::vector<State> cpuStates() {
    return {cpu("no-sample", std::nullopt), cpu("sample", 42), cpu("busy", 100)};
}

} // namespace orlet::gallery

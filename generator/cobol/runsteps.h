// The steps of a generation run, one per object and part written: whoever
// runs the writers is told the object in hand and each step's end, and may
// stop the run after any step. The text written up to there is kept.
#pragma once

#include <vector>

#include "generator/cobol/settings.h"
#include "generator/cobol/worktables/records.h"

namespace ks::cobolgen {

class RunSteps {
  public:
    virtual ~RunSteps() = default;

    // Before a step on `object`; `show` is false for the steps that leave
    // the object shown as it is.
    virtual void Begin(const ObjectRow& object, bool show) = 0;
    // After the step: whether the run goes on. Once it says no, it stays so.
    bool End() {
        stopped_ = stopped_ || !Advance();
        return !stopped_;
    }
    bool stopped() const { return stopped_; }

  protected:
    // The step is done; false to stop the run.
    virtual bool Advance() = 0;

  private:
    bool stopped_ = false;
};

// Whether the run of `settings` was stopped.
inline bool Stopped(const GeneratorSettings& settings) {
    return settings.steps != nullptr && settings.steps->stopped();
}

// `write` as one step on `object`; false when the run is to stop.
template <typename Write>
bool Step(const GeneratorSettings& settings, const ObjectRow& object, bool show, Write&& write) {
    if (settings.steps != nullptr) {
        settings.steps->Begin(object, show);
    }
    write();
    return settings.steps == nullptr || settings.steps->End();
}

// `write` of each object, one step each; false when the run was stopped
// (the objects after the one in hand are left out).
template <typename Write>
bool EachStep(const GeneratorSettings& settings, const std::vector<ObjectRow>& objects, bool show,
              Write&& write) {
    for (const ObjectRow& object : objects) {
        if (!Step(settings, object, show, [&] { write(object); })) {
            return false;
        }
    }
    return true;
}

}  // namespace ks::cobolgen

#pragma once

#include "platform/RunError.h"

#include <functional>
#include <initializer_list>
#include <vector>

namespace platform {

// The operator's answers that steer a trapped procedure (message-box results).
enum Respuesta : int {
    kAbortar = 3,     // leave the procedure
    kReintentar = 4,  // repeat the step that failed
    kIgnorar = 5,     // continue with the next step
};

// Asks someone (normally the operator, through AvisoError or TratamientoErrores)
// what to do about an error; returns a message-box result.
using Reporter = std::function<int(const RunError&)>;

// What a procedure honours of the answers: most repeat on 4; several also skip on 5.
enum class Honra { SoloReintentar, ReintentarEIgnorar };

enum class Resultado { Completo, Abandonado };

// The original's error trap, written once: runs the steps in order; when a step
// throws RunError the reporter is asked, and 4 repeats the step, 5 (where honoured)
// continues with the next one, anything else leaves the procedure.
class ErrorTrap {
  public:
    using Step = std::function<void()>;

    ErrorTrap(Reporter reporter, Honra honra = Honra::ReintentarEIgnorar)
        : reporter_(std::move(reporter)), honra_(honra) {}

    Resultado run(const std::vector<Step>& steps) const;
    Resultado run(std::initializer_list<Step> steps) const { return run(std::vector<Step>(steps)); }

    // The last error seen (number 0 when the steps ran clean).
    const RunError& ultimoError() const { return last_; }

  private:
    Reporter reporter_;
    Honra honra_;
    mutable RunError last_;
};

}  // namespace platform

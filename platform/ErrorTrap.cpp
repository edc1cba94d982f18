#include "platform/ErrorTrap.h"

namespace platform {

Resultado ErrorTrap::run(const std::vector<Step>& steps) const {
    last_ = RunError();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        for (;;) {
            try {
                steps[i]();
                break;
            } catch (const RunError& e) {
                last_ = e;
                const int answer = reporter_ ? reporter_(e) : kAbortar;
                if (answer == kReintentar) {
                    continue;
                }
                if (answer == kIgnorar && honra_ == Honra::ReintentarEIgnorar) {
                    break;
                }
                return Resultado::Abandonado;
            }
        }
    }
    return Resultado::Completo;
}

}  // namespace platform

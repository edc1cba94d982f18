#include "ui/Operador.h"

#include "ui/OperadorGuionado.h"

namespace ui {

namespace {
Operador* g_current = nullptr;

Operador& fallback() {
    static OperadorGuionado silent;
    return silent;
}
}  // namespace

Operador& operador() {
    return g_current ? *g_current : fallback();
}

void instalarOperador(Operador* op) {
    g_current = op;
}

OperadorEnUso::OperadorEnUso(Operador& op) : previous_(g_current) {
    g_current = &op;
}

OperadorEnUso::~OperadorEnUso() {
    g_current = previous_;
}

}  // namespace ui

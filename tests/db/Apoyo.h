#pragma once

// Helpers of the database tests: a scripted access dialog and the scripted
// operator installed for one test.
#include "db/DialogoAcceso.h"

#include <deque>

namespace prueba {

// Answers each showing with the next queued set of boxes (confirmed), or
// cancels when the queue is empty; records what it was given.
class DialogoGuionado : public db::DialogoAcceso {
  public:
    std::deque<db::CamposAcceso> respuestas;
    std::vector<db::CamposAcceso> recibidos;
    int cargado = 0, mostrado = 0, ocultado = 0, descargado = 0;

    void cargar() override { ++cargado; }
    void escribir(const db::CamposAcceso& c) override {
        recibidos.push_back(c);
        actual_ = c;
    }
    void mostrarModal() override {
        ++mostrado;
        aceptar_ = !respuestas.empty();
        if (aceptar_) {
            actual_ = respuestas.front();
            respuestas.pop_front();
        }
    }
    bool Aceptar() const override { return aceptar_; }
    db::CamposAcceso leer() const override { return actual_; }
    void ocultar() override { ++ocultado; }
    void descargar() override { ++descargado; }

  private:
    db::CamposAcceso actual_;
    bool aceptar_ = false;
};

// Installs a dialog for one scope.
class DialogoEnUso {
  public:
    explicit DialogoEnUso(db::DialogoAcceso& d) { db::instalarDialogoAcceso(&d); }
    ~DialogoEnUso() { db::instalarDialogoAcceso(nullptr); }
};

}  // namespace prueba

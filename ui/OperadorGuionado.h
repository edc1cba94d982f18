#pragma once

#include "ui/Operador.h"

#include <QStringList>
#include <deque>
#include <stdexcept>
#include <vector>

namespace ui {

// Thrown when a scripted operator is asked something it has no answer for: a
// headless run must fail with a clear reason rather than wait for a person.
class PreguntaSinRespuesta : public std::runtime_error {
  public:
    explicit PreguntaSinRespuesta(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// Answers from queues and records everything shown, for tests and the command line.
class OperadorGuionado : public Operador {
  public:
    struct Mensaje {
        QString prompt;
        int style = 0;
        QString title;
        int respuesta = 0;
    };

    // Queue answers for message boxes (Resultado values) and for input boxes
    // (nullopt = cancel).
    void responder(int resultado) { respuestas_.push_back(resultado); }
    void responderTexto(std::optional<QString> texto) { textos_.push_back(std::move(texto)); }

    // A default answer used when the queue is empty; by default none, so an
    // unexpected question throws PreguntaSinRespuesta.
    void respuestaPorDefecto(std::optional<int> r) { porDefecto_ = r; }

    // An OK-only box needs no decision: with this on (the command line's choice)
    // it is answered OK and recorded, even with an empty queue.
    void aceptarAvisos(bool on) { aceptarAvisos_ = on; }

    int msgBox(const QString& prompt, int style, const QString& title) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    std::optional<QString> passwordBox(const QString& prompt, const QString& title) override;
    std::optional<QString> elegirArchivo(const QString& titulo, const QString& filtro,
                                         const QString& patron) override;

    const std::vector<Mensaje>& mostrados() const { return mostrados_; }
    QStringList preguntas() const { return preguntas_; }
    std::size_t pendientes() const { return respuestas_.size() + textos_.size(); }

  private:
    std::deque<int> respuestas_;
    std::deque<std::optional<QString>> textos_;
    std::optional<int> porDefecto_;
    bool aceptarAvisos_ = false;
    std::vector<Mensaje> mostrados_;
    QStringList preguntas_;
};

}  // namespace ui

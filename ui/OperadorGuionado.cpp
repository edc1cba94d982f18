#include "ui/OperadorGuionado.h"

namespace ui {

int OperadorGuionado::msgBox(const QString& prompt, int style, const QString& title) {
    int answer = 0;
    if (!respuestas_.empty()) {
        answer = respuestas_.front();
        respuestas_.pop_front();
    } else if ((style & mb::kButtonsMask) == mb::kOKOnly && aceptarAvisos_) {
        answer = kOK;
    } else if (porDefecto_) {
        answer = *porDefecto_;
    } else {
        mostrados_.push_back({prompt, style, title, 0});
        throw PreguntaSinRespuesta(
            QStringLiteral("Sin respuesta para: %1 — %2").arg(title, prompt));
    }
    mostrados_.push_back({prompt, style, title, answer});
    return answer;
}

std::optional<QString> OperadorGuionado::inputBox(const QString& prompt, const QString& title,
                                                  const QString& defaultText) {
    preguntas_ << prompt;
    if (textos_.empty()) {
        throw PreguntaSinRespuesta(
            QStringLiteral("Sin respuesta para: %1 — %2").arg(title, prompt));
    }
    auto answer = textos_.front();
    textos_.pop_front();
    return answer;
}

std::optional<QString> OperadorGuionado::passwordBox(const QString& prompt, const QString& title) {
    return inputBox(prompt, title, {});
}

std::optional<QString> OperadorGuionado::elegirArchivo(const QString& titulo, const QString& filtro,
                                                       const QString& patron) {
    return inputBox(filtro, titulo, patron);
}

}  // namespace ui

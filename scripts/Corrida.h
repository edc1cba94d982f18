#pragma once

// One run of the script runner (Ejecutar.h), split over Ejecutar.cpp (reading,
// the guard, statement mode, the end) and Ciclos.cpp (the batch mode's passes).
#include "db/DB_Dll.h"
#include "platform/ErrorTrap.h"
#include "platform/LectorLineas.h"
#include "scripts/ArchivoErrores.h"
#include "scripts/Ejecutar.h"
#include "scripts/Lotes.h"

#include <QDateTime>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace scripts {

struct ErrorServidor {
    long nativo = 0;
    QString descripcion;
};

class Corrida {
  public:
    Corrida(const QString& ruta, FormAvance* form, const QString& filtro, bool& permitirBorrado,
            bool porSentencia, const OpcionesEjecutar& opciones);

    ResultadoEjecutar correr();

  private:
    // A batch that has not yet run without error: where to read it again, and
    // its last error (it is logged at the end when that was a missing object).
    struct Pendiente {
        int indice = 0;
        qint64 inicio = 0;
        qint64 fin = 0;
        bool intentado = false;
        ErrorServidor error;
        long exitosAlIntentar = 0;  // batches that had run clean when it last failed
    };
    enum class Salida { Omitido, Bien, Fallo, Retenido };

    bool paso(std::vector<platform::ErrorTrap::Step> pasos);
    bool obligatorio(const std::function<void()>& paso);
    std::optional<platform::LectorLineas::Linea> leer(bool& ok);
    QString limpiar(const QString& linea, bool revisar) const;

    void prepararNombres();
    void abrirArchivoErrores();
    bool revisar();
    bool guardia(const QString& texto);

    bool ejecutarPorSentencias();
    void leerLineaSentencia(const QString& linea);
    void ejecutarSentencia(const QString& sentencia, bool alFinal);

    bool ejecutarPorLotes();
    bool primerCiclo();
    bool ciclosSiguientes();
    QString leerLote(const Pendiente& p);
    Salida ejecutarLote(int ciclo, Lote& lote, ErrorServidor& error);
    void registrarFaltantes();

    std::optional<ErrorServidor> enviar(const QString& sql);
    void registrar(const ErrorServidor& e, const QString& lote);
    void detener(const ErrorServidor& e, const QString& lote);
    void cerrar();
    QString conMacros(const QString& texto) const;
    bool muestraEstado() const { return form_ != nullptr && form_->picStatus() != nullptr; }

    const QString ruta_;
    FormAvance* const form_;
    const QString filtro_;
    bool& permitirBorrado_;
    const bool porSentencia_;
    const OpcionesEjecutar opciones_;
    platform::ErrorTrap trap_;

    db::DB_Dll& db_ = db::principal();
    std::unique_ptr<ArchivoErrores> errores_;
    std::unique_ptr<platform::LectorLineas> lector_;
    QDateTime ahora_;  // the macros' time: every pass sends the same text
    bool confidencial_ = false;
    bool scriptDeVistas_ = false;  // the file may hold the confidential-accounts view
    bool seguirMostrando_ = true;
    bool terminar_ = false;  // refused or stopped: straight to the end
    int ultimoLote_ = 0;
    std::vector<Pendiente> pendientes_;
    long exitos_ = 0;
    bool faltanObjetos_ = false;  // the current pass met a missing object (208)
    UnidorSentencias sentencias_;
    ResultadoEjecutar r_;
};

}  // namespace scripts

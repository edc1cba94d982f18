#pragma once

// A provider's outcome of one request written as SQL Server answers it:
// every piece in the order the batch produced it: informational messages as
// INFO, errors as ERROR (number, state, severity, server, procedure, line) where
// they occurred, each result set as COLMETADATA and rows, and a DONE (or
// DONEINPROC inside a procedure call) per statement with its count.
#include "ado/Proveedor.h"
#include "ado/tds/TdsTokens.h"

#include <QString>
#include <functional>
#include <vector>

namespace ado::tds {

// The severity SQL Server gives a native error (informational messages: 0 for
// PRINT, 10 for RAISERROR and the server's notes).
int severidad(const Error& e, bool informativo);

// An error or message of the provider as the record it travels in.
AvisoTds aviso(const Error& e, bool informativo, const QString& servidor);

// What the server's catalogue says of a table's column: a decimal's precision
// (0: unknown) and scale, a time's or datetime2's digits of fraction (-1: unknown).
struct TipoDeColumna {
    int precision = 0;
    int escala = 0;
    int fraccion = -1;
};
using BuscarDecimal = std::function<TipoDeColumna(const QString& tabla, const QString& columna)>;

class RespuestaTds {
  public:
    RespuestaTds(EscritorTds& e, QString servidor, BuscarDecimal decimales, bool enProcedimiento)
        : e_(e), servidor_(std::move(servidor)), decimales_(std::move(decimales)),
          enProcedimiento_(enProcedimiento) {}

    void resultado(const ResultadoLote& r);
    void fallo(const FalloProveedor& f);
    void aviso(const AvisoTds& a) { avisos_.push_back(a); }
    // Writes what is still pending and the last DONE. `final` leaves the MORE bit
    // off the last one; `atencion` marks it as the answer to a cancel.
    void cerrar(bool final, std::uint16_t extra = 0);
    // Writes what is still pending, the last DONE with MORE set: a procedure's
    // own DONEPROC follows.
    void terminar();

  private:
    // The batch's outcome in the order the engine produced it.
    void partes(const std::vector<ParteLote>& partes);
    // One result set; a value that cannot travel becomes the statement's error.
    void conjunto(const Filas& f, long cuenta);
    void filas(const Filas& f, long cuenta);
    void done(std::uint16_t estado, std::uint64_t cuenta);
    // Writes the held-back DONE with MORE set: something follows it.
    void soltarDone();
    void volcarAvisos();

    EscritorTds& e_;
    QString servidor_;
    BuscarDecimal decimales_;
    bool enProcedimiento_;
    std::vector<AvisoTds> avisos_;
    // The last DONE is held back until it is known whether another follows.
    bool donePendiente_ = false;
    std::uint16_t estadoPendiente_ = 0;
    std::uint64_t cuentaPendiente_ = 0;
};

}  // namespace ado::tds

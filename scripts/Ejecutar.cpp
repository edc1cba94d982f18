#include "scripts/Ejecutar.h"

#include "db/DB_Dll.h"
#include "platform/ArchivoTexto.h"
#include "platform/ErrorTrap.h"
#include "platform/Utilidades.h"
#include "scripts/ArchivoErrores.h"
#include "scripts/Guardia.h"
#include "scripts/Lotes.h"
#include "scripts/Macros.h"
#include "scripts/Servicios.h"
#include "scripts/VistaCuentas.h"
#include "ui/Operador.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace scripts {

namespace {

constexpr int kMaximoCiclos = 20;
constexpr long kObjetoInexistente = 208;

// Errors of objects that already exist (or are still missing) when a script runs
// again: they are expected and not logged.
bool esTolerado(long nativo) {
    static const long kTolerados[] = {208, 1779, 1781, 1913, 2714, 2729};
    return std::find(std::begin(kTolerados), std::end(kTolerados), nativo) != std::end(kTolerados);
}

struct ErrorServidor {
    long nativo = 0;
    QString descripcion;
};

class Corrida {
  public:
    Corrida(const QString& ruta, FormAvance* form, const QString& filtro, bool& permitirBorrado,
            bool porSentencia, const OpcionesEjecutar& opciones)
        : ruta_(ruta),
          form_(form),
          filtro_(filtro),
          permitirBorrado_(permitirBorrado),
          porSentencia_(porSentencia),
          opciones_(opciones),
          trap_(servicios::avisoError(QStringLiteral("Ejecutar"))) {}

    ResultadoEjecutar correr();

  private:
    bool paso(std::vector<platform::ErrorTrap::Step> pasos);
    void prepararNombres();
    void abrirArchivoErrores();
    void leerScript();
    void leerLinea(const QString& linea);
    void ejecutarSentencia(const QString& sentencia, bool alFinal);
    void ejecutarCiclos();
    bool ejecutarLote(int ciclo, int indice);
    std::optional<ErrorServidor> enviar(const QString& sql);
    void registrar(const ErrorServidor& e, const QString& lote);
    void detener(const ErrorServidor& e, const QString& lote);
    void cerrar();
    // Macros replaced, the clock read only for a batch that may hold one.
    QString conMacros(const QString& lote) const {
        return lote.contains(QLatin1Char('<'))
                   ? SustituirMacros(lote, QDateTime::currentDateTime(), db_.gDBName)
                   : lote;
    }
    // Whether a status box is there to show a text (spares composing it per line).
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
    QStringList lineas_;
    DivisorLotes lotes_;
    UnidorSentencias sentencias_;
    bool confidencial_ = false;
    bool scriptDeVistas_ = false;  // the file may hold the confidential-accounts view
    bool seguirMostrando_ = true;
    bool terminar_ = false;  // refused or stopped: straight to the end
    ResultadoEjecutar r_;
};

ResultadoEjecutar Corrida::correr() {
    if (!paso({[this] { prepararNombres(); }, [this] { abrirArchivoErrores(); },
               [this] { leerScript(); }})) {
        return r_;
    }
    // One step per line: a retry after a run-time error repeats that line only.
    std::vector<platform::ErrorTrap::Step> pasos;
    pasos.reserve(static_cast<std::size_t>(lineas_.size()));
    for (const QString& linea : std::as_const(lineas_)) {
        pasos.push_back([this, &linea] {
            if (!terminar_) {
                leerLinea(linea);
            }
        });
    }
    if (!paso(std::move(pasos))) {
        return r_;
    }
    lineas_.clear();
    if (porSentencia_) {
        if (!paso({[this] {
                if (auto s = sentencias_.terminar(); s && !terminar_) {
                    ejecutarSentencia(*s, true);
                }
            }})) {
            return r_;
        }
    } else if (!terminar_) {
        if (!paso({[this] {
                       if (auto e = enviar(QStringLiteral("SET NOCOUNT ON"))) {
                           ui::operador().msgBox(e->descripcion);
                       }
                   },
                   [this] { ejecutarCiclos(); }})) {
            return r_;
        }
    }
    cerrar();
    return r_;
}

// Runs trapped steps; false when the operator chose to leave (the files are
// closed and no closing message is shown).
bool Corrida::paso(std::vector<platform::ErrorTrap::Step> pasos) {
    if (trap_.run(pasos) == platform::Resultado::Completo) {
        return true;
    }
    r_.abandonado = true;
    if (errores_) {
        errores_->cerrar();
    }
    return false;
}

void Corrida::prepararNombres() {
    r_.archivoErrores = rutaArchivoErrores(QTime::currentTime());
    scriptDeVistas_ = ruta_.contains(QLatin1String("VISTAS"), Qt::CaseInsensitive) ||
                      ruta_.contains(QLatin1String("COMPLETO"), Qt::CaseInsensitive);
    confidencial_ = ruta_.contains(QLatin1String("VISTAS"), Qt::CaseInsensitive) &&
                    servicios::configuracion(QStringLiteral("SS_Confidencialidad"))
                            .compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
}

void Corrida::abrirArchivoErrores() {
    errores_ = std::make_unique<ArchivoErrores>(r_.archivoErrores);
}

void Corrida::leerScript() {
    lineas_ = lineasDe(platform::leerTexto(ruta_));
}

void Corrida::leerLinea(const QString& original) {
    // A byte-order mark that survived decoding (a file saved twice by different
    // editors) is not part of the statement.
    QString linea = original;
    if (linea.startsWith(QChar(0xFEFF))) {
        linea = linea.mid(1).trimmed();
    }
    if (muestraEstado()) {
        const int indice = static_cast<int>(lotes_.lotes().size()) - 1;
        MostrarProgreso(form_, QStringLiteral("Analizando Script ") + QString::number(indice));
    }

    if (porSentencia_ && UnidorSentencias::esLineaInsert(linea)) {
        ejecutarSentencia(conMacros(UnidorSentencias::sentenciaInsert(linea)), false);
        return;
    }
    if (!pasaGuardia(linea, permitirBorrado_)) {
        r_.rechazado = true;
        terminar_ = true;
        return;
    }
    if (porSentencia_) {
        if (auto s = sentencias_.agregarLinea(linea)) {
            ejecutarSentencia(*s, false);
        }
        servicios::darTurno();
        if (muestraEstado()) {
            MostrarProgreso(form_,
                            QStringLiteral("Ejecutando... ") + platform::Recortar(linea, 100));
        }
    } else {
        lotes_.agregarLinea(linea);
        servicios::darTurno();
    }
}

// Statement mode: a server error is shown (until the operator declines to see
// more; the one at the end of the file always) and the run goes on.
void Corrida::ejecutarSentencia(const QString& sentencia, bool alFinal) {
    const auto e = enviar(sentencia);
    if (!e) {
        return;
    }
    ++r_.erroresSentencia;
    if (opciones_.detenerEnError) {
        detener(*e, sentencia);
        return;
    }
    if (alFinal) {
        ui::operador().msgBox(e->descripcion);
        return;
    }
    if (seguirMostrando_) {
        const int respuesta = ui::operador().msgBox(
            QStringLiteral("Ocurrio el siguiente error ") + e->descripcion +
                QStringLiteral("\r\n- De continuar los errores, desea seguir visualizandolos?"),
            ui::mb::kYesNo, QStringLiteral("Atencion"));
        if (respuesta == ui::kNo) {
            seguirMostrando_ = false;
        }
    }
    MostrarProgreso(form_, QStringLiteral("Ejecutando... ERROR"));
}

void Corrida::ejecutarCiclos() {
    QStringList& lotes = lotes_.lotes();
    // Once for the run, at one time of day: a later pass re-sends the same text.
    const QDateTime ahora = QDateTime::currentDateTime();
    for (QString& lote : lotes) {
        lote = SustituirMacros(lote, ahora, db_.gDBName);
    }
    for (int ciclo = 1; ciclo <= kMaximoCiclos && !terminar_; ++ciclo) {
        bool faltanObjetos = false;
        for (int i = 0; i < lotes.size() && !terminar_; ++i) {
            servicios::darTurno();
            if (!filtro_.isEmpty() && !lotes[i].contains(filtro_, Qt::CaseInsensitive)) {
                continue;
            }
            if (ejecutarLote(ciclo, i)) {
                faltanObjetos = true;
            }
            servicios::darTurno();
        }
        if (!faltanObjetos) {
            break;
        }
    }
}

// Runs batch `indice` in pass `ciclo`; true when the server reported a missing
// object (another pass may find it created by a later batch).
bool Corrida::ejecutarLote(int ciclo, int indice) {
    QString& lote = lotes_.lotes()[indice];
    if (scriptDeVistas_ &&
        lote.contains(QLatin1String("CREATE VIEW dbo.SS_MA_CUENTAS"), Qt::CaseInsensitive)) {
        lote = vistaCuentas(confidencial_);
    }
    const int ultimo = static_cast<int>(lotes_.lotes().size()) - 1;
    if (muestraEstado()) {
        MostrarProgreso(form_,
                        QStringLiteral("Ciclo: %1(%2 de %3)").arg(ciclo).arg(indice).arg(ultimo));
    }
    if (form_) {
        form_->avance(indice, ultimo, ciclo);
    }
    if (lote.contains(QStringLiteral("\u00FF\u00FE")) ||
        (ciclo == 1 && contieneAscii(lote, QLatin1StringView("fmt_")) &&
         lote.contains(QLatin1String("FMT_ESTADISTICAFH"), Qt::CaseInsensitive)) ||
        (ciclo > 1 && lote.contains(QLatin1String("drop "), Qt::CaseInsensitive)) ||
        lote.trimmed().isEmpty()) {
        return false;
    }
    // From the first batch on, run-time errors do not stop the script.
    try {
        const auto e = enviar(lote);
        if (!e) {
            return false;
        }
        if (opciones_.detenerEnError) {
            detener(*e, lote);
            return false;
        }
        if (!esTolerado(e->nativo)) {
            registrar(*e, lote);
        }
        return e->nativo == kObjetoInexistente;
    } catch (const platform::RunError&) {
        return false;
    }
}

// Sends one statement; returns the first server error, if any, and leaves the
// connection's error collection empty.
std::optional<ErrorServidor> Corrida::enviar(const QString& sql) {
    db_.EjecutaConsultaSQL(sql);
    ado::Errors& errores = db_.gCnn->errors();
    if (errores.Count() == 0) {
        return std::nullopt;
    }
    ErrorServidor e{errores.Item(0).NativeError, errores.Item(0).Description};
    errores.Clear();
    return e;
}

void Corrida::registrar(const ErrorServidor& e, const QString& lote) {
    r_.erroresRegistrados = true;
    if (errores_) {
        errores_->registrar(e.nativo, e.descripcion, lote);
    }
}

// Stops the run at its first server error: what the script changed inside a
// transaction is rolled back, and the error is logged so that the file says why.
void Corrida::detener(const ErrorServidor& e, const QString& lote) {
    r_.detenido = true;
    r_.errorNativo = e.nativo;
    r_.descripcionError = e.descripcion;
    terminar_ = true;
    // A server that cannot ask about the open transaction is simply told to roll
    // back; with none open that only costs an error, which is dropped.
    if (enviar(QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION"))) {
        enviar(QStringLiteral("ROLLBACK TRANSACTION"));
    }
    registrar(e, lote);
}

// The end of a run: the files closed and, when errors were logged, the operator
// told and shown the file (each a step of its own, so a retry repeats only it).
void Corrida::cerrar() {
    if (errores_) {
        errores_->cerrar();
    }
    if (!r_.erroresRegistrados || !opciones_.mensajeFinal || servicios::esAutomatica()) {
        return;
    }
    paso({[this] {
              ui::operador().msgBox(QStringLiteral("Se detectaron errores, consulte el archivo ") +
                                    r_.archivoErrores);
          },
          [this] {
              if (opciones_.abrirDocumento) {
                  opciones_.abrirDocumento(r_.archivoErrores);
              } else {
                  servicios::abrirDocumento(r_.archivoErrores);
              }
          }});
}

}  // namespace

ResultadoEjecutar Ejecutar(const QString& RutaScript, FormAvance* FormAvance, const QString& Filtro,
                           bool& PermitirBorrado, bool PorSentencia,
                           const OpcionesEjecutar& opciones) {
    if (RutaScript.isEmpty()) {
        return {};
    }
    Corrida corrida(RutaScript, FormAvance, Filtro, PermitirBorrado, PorSentencia, opciones);
    return corrida.correr();
}

}  // namespace scripts

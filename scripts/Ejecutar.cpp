#include "scripts/Ejecutar.h"

#include "platform/TextoPlano.h"
#include "platform/Utilidades.h"
#include "scripts/Corrida.h"
#include "scripts/Guardia.h"
#include "scripts/Macros.h"
#include "scripts/Servicios.h"
#include "ui/Operador.h"

namespace scripts {

namespace {
constexpr long kFormatoNoValido = 321;  // the runtime's "invalid file format"
}  // namespace

Corrida::Corrida(const QString& ruta, FormAvance* form, const QString& filtro,
                 bool& permitirBorrado, bool porSentencia, const OpcionesEjecutar& opciones)
    : ruta_(ruta),
      form_(form),
      filtro_(filtro),
      permitirBorrado_(permitirBorrado),
      porSentencia_(porSentencia),
      opciones_(opciones),
      trap_(servicios::avisoError(QStringLiteral("Ejecutar"))) {}

// The script is read twice, never held whole: once to check it (the deletion
// guard, binary content) before anything is sent, then to run it.
ResultadoEjecutar Corrida::correr() {
    if (!paso({[this] { prepararNombres(); }, [this] { abrirArchivoErrores(); }})) {
        return r_;
    }
    // A script that cannot be opened and is skipped leaves nothing to run.
    if (!paso({[this] { lector_ = std::make_unique<platform::LectorLineas>(ruta_); }})) {
        return r_;
    }
    if (!lector_) {
        cerrar();
        return r_;
    }
    if (!revisar()) {
        return r_;
    }
    if (!terminar_ && !(porSentencia_ ? ejecutarPorSentencias() : ejecutarPorLotes())) {
        return r_;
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

// A step that cannot be skipped: checking the script, reading it. Ignoring its
// error ends the run as leaving does, rather than running what was not checked.
bool Corrida::obligatorio(const std::function<void()>& accion) {
    bool hecho = false;
    if (!paso({[&] {
            accion();
            hecho = true;
        }})) {
        return false;
    }
    if (!hecho) {
        r_.abandonado = true;
        terminar_ = true;
        if (errores_) {
            errores_->cerrar();
        }
    }
    return hecho;
}

std::optional<platform::LectorLineas::Linea> Corrida::leer(bool& ok) {
    std::optional<platform::LectorLineas::Linea> l;
    ok = obligatorio([&] { l = lector_->siguiente(); });
    return l;
}

// A line as the runner takes it: a byte-order mark that survived decoding (a
// file saved twice by different editors) is not part of the statement; on the
// first reading, a line holding binary content stops the run before anything is
// sent (and before it can be echoed anywhere).
QString Corrida::limpiar(const QString& original, bool revisar) const {
    QString linea = original;
    if (linea.startsWith(QChar(0xFEFF))) {
        linea = linea.mid(1).trimmed();
    }
    if (revisar && platform::tieneControlesBinarios(linea)) {
        throw platform::RunError(
            kFormatoNoValido,
            QStringLiteral("El archivo %1 no es un script de texto: contiene datos binarios")
                .arg(ruta_),
            QStringLiteral("Ejecutar"));
    }
    return linea;
}

void Corrida::prepararNombres() {
    r_.archivoErrores = rutaArchivoErrores(QTime::currentTime());
    ahora_ = QDateTime::currentDateTime();
    scriptDeVistas_ = ruta_.contains(QLatin1String("VISTAS"), Qt::CaseInsensitive) ||
                      ruta_.contains(QLatin1String("COMPLETO"), Qt::CaseInsensitive);
    confidencial_ = ruta_.contains(QLatin1String("VISTAS"), Qt::CaseInsensitive) &&
                    servicios::configuracion(QStringLiteral("SS_Confidencialidad"))
                            .compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
}

void Corrida::abrirArchivoErrores() {
    errores_.reset();
    errores_ = std::make_unique<ArchivoErrores>(r_.archivoErrores);
}

// The first reading: every batch (or statement) passes the deletion guard and
// the batches are counted; nothing is sent, so a refusal leaves the database
// untouched in both modes.
bool Corrida::revisar() {
    CortadorLotes cortador;
    UnidorSentencias sentencias;
    for (;;) {
        bool ok = true;
        const auto l = leer(ok);
        if (!ok) {
            return false;
        }
        if (!l) {
            break;
        }
        bool sigue = true;
        if (!obligatorio([&] {
                const QString linea = limpiar(l->texto, true);
                if (muestraEstado()) {
                    MostrarProgreso(form_, QStringLiteral("Analizando Script ") +
                                               QString::number(cortador.indiceActual()));
                }
                if (porSentencia_) {
                    if (UnidorSentencias::esLineaInsert(linea)) {
                        sigue = guardia(UnidorSentencias::sentenciaInsert(linea));
                    } else if (auto s = sentencias.agregarLinea(linea)) {
                        sigue = guardia(*s);
                    }
                } else if (auto lote = cortador.agregarLinea(linea, l->inicio, l->fin)) {
                    sigue = guardia(lote->texto);
                }
                servicios::darTurno();
            })) {
            return false;
        }
        if (!sigue) {
            return true;
        }
    }
    return obligatorio([&] {
        if (porSentencia_) {
            if (auto s = sentencias.terminar()) {
                guardia(*s);
            }
        } else {
            const Lote ultimo = cortador.terminar();
            ultimoLote_ = ultimo.indice;
            guardia(ultimo.texto);
        }
    });
}

bool Corrida::guardia(const QString& texto) {
    if (pasaGuardia(texto, permitirBorrado_)) {
        return true;
    }
    r_.rechazado = true;
    terminar_ = true;
    return false;
}

bool Corrida::ejecutarPorSentencias() {
    lector_->alPrincipio();
    for (;;) {
        bool ok = true;
        const auto l = leer(ok);
        if (!ok) {
            return false;
        }
        if (!l) {
            break;
        }
        // One step per line: a retry after a run-time error repeats that line only.
        const QString linea = limpiar(l->texto, false);
        if (!paso({[&] { leerLineaSentencia(linea); }})) {
            return false;
        }
        if (terminar_) {
            return true;
        }
    }
    return paso({[this] {
        if (auto s = sentencias_.terminar(); s && !terminar_) {
            ejecutarSentencia(*s, true);
        }
    }});
}

void Corrida::leerLineaSentencia(const QString& linea) {
    if (UnidorSentencias::esLineaInsert(linea)) {
        ejecutarSentencia(conMacros(UnidorSentencias::sentenciaInsert(linea)), false);
        return;
    }
    if (auto s = sentencias_.agregarLinea(linea)) {
        ejecutarSentencia(*s, false);
    }
    servicios::darTurno();
    if (muestraEstado()) {
        MostrarProgreso(form_, QStringLiteral("Ejecutando... ") + platform::Recortar(linea, 100));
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

QString Corrida::conMacros(const QString& texto) const {
    return texto.contains(QLatin1Char('<')) ? SustituirMacros(texto, ahora_, db_.gDBName) : texto;
}

// Sends one statement; returns the first server error, if any, and leaves the
// connection's error collection empty. Informational messages (PRINT, a
// low-severity RAISERROR, the caution SQL Server sends on every sp_rename) are
// not failures: a script that prints must neither stop nor fill the error file.
std::optional<ErrorServidor> Corrida::enviar(const QString& sql) {
    db_.EjecutaConsultaSQL(sql);
    ado::Errors& errores = db_.gCnn->errors();
    const ado::Error* primero = errores.primerError();
    std::optional<ErrorServidor> e;
    if (primero) {
        e = ErrorServidor{primero->NativeError, primero->Description};
    }
    errores.Clear();
    return e;
}

// Writes one group to the error file. One that cannot be written is counted and
// its reason kept, so the run never reports a file that does not hold it.
void Corrida::registrar(const ErrorServidor& e, const QString& lote) {
    try {
        if (!errores_) {
            throw platform::RunError(platform::err::kPathNotFound,
                                     QStringLiteral("no se pudo abrir"), r_.archivoErrores);
        }
        errores_->registrar(e.nativo, e.descripcion, lote);
        r_.erroresRegistrados = true;
    } catch (const platform::RunError& fallo) {
        ++r_.erroresSinRegistrar;
        if (r_.falloArchivoErrores.isEmpty()) {
            r_.falloArchivoErrores = fallo.description();
        }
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

// The end of a run: the files closed and, when errors were logged (or could not
// be), the operator told and shown the file (each a step of its own, so a retry
// repeats only it).
void Corrida::cerrar() {
    if (errores_) {
        errores_->cerrar();
    }
    lector_.reset();
    const bool perdidos = r_.erroresSinRegistrar > 0;
    if ((!r_.erroresRegistrados && !perdidos) || !opciones_.mensajeFinal ||
        servicios::esAutomatica()) {
        return;
    }
    if (perdidos) {
        paso({[this] {
            ui::operador().msgBox(
                QStringLiteral("Se detectaron errores, pero no se pudieron escribir en el archivo "
                               "%1: %2")
                    .arg(r_.archivoErrores, r_.falloArchivoErrores),
                ui::mb::kOKOnly + ui::mb::kCritical);
        }});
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

#include "access/Lanzador.h"

#include "app/Globales.h"
#include "ui/ReporteErrores.h"
#include "db/DB_Dll.h"
#include "platform/Equipo.h"
#include "platform/ErrorTrap.h"
#include "platform/Utilidades.h"
#include "ui/Operador.h"

namespace acceso {

namespace {

// The five characters every program of the family expects after the
// additional parameter.
const QString kTokenFamilia = QStringLiteral("kxpt@");

}  // namespace

ValoresLanzamiento valoresActuales() {
    const db::DB_Dll& db = db::principal();
    return {db.gServidor,     db.gDBName,           db.gUsuario,
            db.gUserPassWord, app::inicio().gUsuarioLogeado, app::inicio().gCaja};
}

QString textoParametros(const ValoresLanzamiento& v, const QString& parametro) {
    return QStringLiteral(" ; @server=") + v.servidor + QStringLiteral("; @dbname=") + v.dbName +
           QStringLiteral("; @usuario=") + v.usuario + QStringLiteral("; @Password=") + v.password +
           QStringLiteral("; @ParametroAdicional=") + parametro + QStringLiteral("; ") +
           kTokenFamilia + QStringLiteral(" ; @UsuarioLogeado = ") + v.usuarioLogeado +
           QStringLiteral("; @Caja=") + v.caja + QLatin1Char(';');
}

Orden ordenMenuExes(const QString& programa, const QString& parametros, const QString& carpeta) {
    QString ruta;
    if (programa.contains(QLatin1Char('\\')) || programa.contains(QLatin1Char('/'))) {
        ruta = programa.mid(6);
    } else if (programa.contains(QLatin1String("SHELL"), Qt::CaseInsensitive)) {
        ruta = platform::BarraFinal(carpeta) + programa.mid(6);
    } else {
        ruta = platform::BarraFinal(carpeta) + programa;
    }
    QString argumento = parametros;
    if (argumento.startsWith(QLatin1Char(' '))) {
        argumento.remove(0, 1);
    }
    return Orden{ejecutableLocal(ruta), {argumento}};
}

void MenuExes(const QString& Programa, QString& Parametro, qint64& IdProceso,
              IniciadorProcesos& iniciador) {
    MenuExes(Programa, Parametro, IdProceso, valoresActuales(), platform::carpetaPrograma(),
             iniciador);
}

void MenuExes(const QString& Programa, QString& Parametro, qint64& IdProceso,
              const ValoresLanzamiento& valores, const QString& carpeta,
              IniciadorProcesos& iniciador) {
    IdProceso = 0;
    Orden orden;
    platform::ErrorTrap trap(ui::reporteAvisoError(QStringLiteral("MenuExes")));
    trap.run({
        [&] {
            const int blanco = Parametro.indexOf(QLatin1Char(' '));
            if (blanco >= 0) {
                Parametro = Parametro.mid(blanco + 1);
            }
        },
        [&] { orden = ordenMenuExes(Programa, textoParametros(valores, Parametro), carpeta); },
        [&] { IdProceso = iniciador.iniciar(orden, Ventana::Normal); },
        [&] {
            if (IdProceso == 0) {
                ui::operador().msgBox(
                    QStringLiteral("Opcion no Implementada!") + QLatin1Char('\r') +
                        QStringLiteral("Comuniquese con su proveedor de sistemas"),
                    ui::mb::kCritical, QStringLiteral("Atención"));
            }
        },
    });
}

}  // namespace acceso

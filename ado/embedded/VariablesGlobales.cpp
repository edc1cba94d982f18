#include "ado/embedded/VariablesGlobales.h"

#include "ado/embedded/ErroresNativos.h"
#include "ado/embedded/Sqlite.h"

namespace ado::embedded {

namespace {

struct Global {
    const char* nombre;
    const char* sql;  // nullptr: SQL Server has it, the engine does not
};

// Server-wide counters and options the engine keeps no account of are left
// out on purpose: any number given for them would be made up.
constexpr Global kGlobales[] = {
    {"@@TRANCOUNT", "qx_trancount()"},
    {"@@IDENTITY", "last_insert_rowid()"},
    {"@@ROWCOUNT", "qx_rowcount()"},
    {"@@ERROR", "qx_error()"},
    {"@@NESTLEVEL", "qx_nestlevel()"},
    {"@@SERVERNAME", "qx_servidor()"},
    {"@@DBTS", "qx_dbts()"},
    {"@@FETCH_STATUS", "qx_fetch_status()"},
    {"@@CURSOR_ROWS", "qx_cursor_rows()"},
    {"@@SPID", "qx_spid()"},
    {"@@DATEFIRST", "qx_datefirst()"},
    {"@@LANGUAGE", "qx_idioma(0)"},
    {"@@LANGID", "qx_idioma(1)"},
    {"@@MAX_PRECISION", "38"},
    {"@@TEXTSIZE", "qx_textsize()"},
    {"@@VERSION", nullptr},  // a literal, below
    {"@@CONNECTIONS", nullptr},
    {"@@CPU_BUSY", nullptr},
    {"@@IDLE", nullptr},
    {"@@IO_BUSY", nullptr},
    {"@@LOCK_TIMEOUT", nullptr},
    {"@@MAX_CONNECTIONS", nullptr},
    {"@@OPTIONS", nullptr},
    {"@@PACK_RECEIVED", nullptr},
    {"@@PACK_SENT", nullptr},
    {"@@PACKET_ERRORS", nullptr},
    {"@@PROCID", nullptr},
    {"@@REMSERVER", nullptr},
    {"@@SERVICENAME", nullptr},
    {"@@TIMETICKS", nullptr},
    {"@@TOTAL_ERRORS", nullptr},
    {"@@TOTAL_READ", nullptr},
    {"@@TOTAL_WRITE", nullptr},
};

}  // namespace

QString versionServidor() {
    return QStringLiteral("Microsoft SQL Server 2019 (RTM) - 15.0.2000.5 (X64) \n"
                          "\tQuillon embedded engine\n\tExpress Edition (64-bit)");
}

QString variableGlobal(const QString& nombre) {
    const QString w = nombre.toUpper();
    if (w == QLatin1String("@@VERSION")) {
        return literal(versionServidor());
    }
    for (const Global& g : kGlobales) {
        if (w == QLatin1String(g.nombre)) {
            if (!g.sql) {
                lanzarNoSoportado(nombre);
            }
            return QString::fromLatin1(g.sql);
        }
    }
    lanzarNativo(137, QStringLiteral("Must declare the scalar variable \"%1\".").arg(nombre));
}

}  // namespace ado::embedded

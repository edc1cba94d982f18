#include "designer/Reconstruccion.h"

#include "designer/TextosCampos.h"
#include "platform/ArchivoTexto.h"
#include "platform/RunError.h"
#include "platform/Utilidades.h"

#include <QRegularExpression>
#include <utility>

namespace designer {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool esGrande(const ColumnaTabla& c) {
    static const QStringList lob{QStringLiteral("text"), QStringLiteral("ntext"),
                                 QStringLiteral("image"), QStringLiteral("xml")};
    return lob.contains(c.tipo.toLower()) || c.largo < 0;
}

QString listaColumnas(const QStringList& nombres) {
    QStringList l;
    for (const QString& n : nombres) {
        l << nombreSQL(n);
    }
    return l.join(QStringLiteral(", "));
}

// The final name of a column's default constraint, and the name it carries
// on the new table while the old one, holding the final name, still exists.
QString nombreDefault(const DefinicionTabla& t, const ColumnaTabla& c) {
    return c.nombrePorDefecto.isEmpty()
               ? QStringLiteral("DF_") + t.nombre + QStringLiteral("_") + c.nombre
               : c.nombrePorDefecto;
}
QString nombreDefaultProvisorio(const DefinicionTabla& t, const ColumnaTabla& c) {
    return QStringLiteral("Tmp_") + nombreDefault(t, c);
}

QString expresionDefault(const QString& e) {
    const QString t = e.trimmed();
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        return t;
    }
    return QStringLiteral("(") + t + QStringLiteral(")");
}

QString loteCrear(const DefinicionTabla& t, const QString& columna) {
    QStringList lineas{QStringLiteral("CREATE TABLE dbo.Tmp_") + t.nombre, QStringLiteral("    (")};
    QStringList defs;
    bool grande = false;
    for (const ColumnaTabla& c : t.columnas) {
        if (platform::IgualesTexto(c.nombre, columna)) {
            continue;
        }
        if (!c.calculo.isEmpty()) {
            defs << QStringLiteral("    ") + nombreSQL(c.nombre) + QStringLiteral(" AS ") +
                        c.calculo + (c.persistida ? QStringLiteral(" PERSISTED") : QString());
            continue;
        }
        QString d =
            QStringLiteral("    ") + nombreSQL(c.nombre) + QStringLiteral(" ") + tipoDeclarado(c);
        if (c.identidad) {
            d += QStringLiteral(" IDENTITY (%1, %2)").arg(c.semilla).arg(c.incremento);
        }
        d += c.nulos ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
        if (!c.porDefecto.trimmed().isEmpty()) {
            // Declared with the table: adding a default later may rewrite every row.
            d += QStringLiteral(" CONSTRAINT ") + nombreSQL(nombreDefaultProvisorio(t, c)) +
                 QStringLiteral(" DEFAULT ") + expresionDefault(c.porDefecto);
        }
        defs << d;
        grande = grande || esGrande(c);
    }
    lineas << defs.join(QStringLiteral(",") + kCrLf);
    lineas << QStringLiteral("    ) ON [PRIMARY]");
    if (grande) {
        // SQL Server refuses TEXTIMAGE_ON on a table without large columns.
        lineas << QStringLiteral("     TEXTIMAGE_ON [PRIMARY]");
    }
    return lineas.join(kCrLf);
}

QString loteIndice(const DefinicionTabla& t, const IndiceTabla& i) {
    QStringList cols;
    for (int k = 0; k < i.columnas.size(); ++k) {
        const bool desc = k < i.descendente.size() && i.descendente[k];
        cols << QStringLiteral("    ") + nombreSQL(i.columnas[k]) +
                    (desc ? QStringLiteral(" DESC") : QString());
    }
    const QString agrupado =
        i.agrupado ? QStringLiteral("CLUSTERED") : QStringLiteral("NONCLUSTERED");
    QString cabeza;
    if (i.clavePrimaria) {
        cabeza = QStringLiteral("ALTER TABLE dbo.") + t.nombre + QStringLiteral(" ADD CONSTRAINT") +
                 kCrLf + QStringLiteral("    ") + nombreSQL(i.nombre) +
                 QStringLiteral(" PRIMARY KEY ") + agrupado + QStringLiteral(" ");
    } else {
        cabeza = QStringLiteral("CREATE ") + (i.unico ? QStringLiteral("UNIQUE ") : QString()) +
                 agrupado + QStringLiteral(" INDEX ") + nombreSQL(i.nombre) +
                 QStringLiteral(" ON dbo.") + t.nombre;
    }
    QString cola;
    if (!i.clavePrimaria && !i.incluidas.isEmpty()) {
        cola += QStringLiteral(" INCLUDE (") + listaColumnas(i.incluidas) + QStringLiteral(")");
    }
    if (!i.clavePrimaria && !i.filtro.trimmed().isEmpty()) {
        cola += QStringLiteral(" WHERE ") + i.filtro.trimmed();
    }
    return cabeza + kCrLf + QStringLiteral("    (") + kCrLf +
           cols.join(QStringLiteral(",") + kCrLf) + kCrLf + QStringLiteral("    )") + cola +
           QStringLiteral(" ON [PRIMARY]");
}

// True when a stored condition names the column (as a word, bare or in brackets).
bool nombraColumna(const QString& texto, const QString& columna) {
    const QRegularExpression palabra(QStringLiteral("(^|[^A-Za-z0-9_@#$])\\[?") +
                                         QRegularExpression::escape(columna) +
                                         QStringLiteral("\\]?($|[^A-Za-z0-9_@#$])"),
                                     QRegularExpression::CaseInsensitiveOption);
    return palabra.match(texto).hasMatch();
}

QString loteForanea(const DefinicionTabla& t, const ClaveForanea& f) {
    return QStringLiteral("ALTER TABLE dbo.") + t.nombre + QStringLiteral(" ADD CONSTRAINT ") +
           nombreSQL(f.nombre) + QStringLiteral(" FOREIGN KEY (") + listaColumnas(f.columnas) +
           QStringLiteral(") REFERENCES dbo.") + nombreSQL(f.tablaReferida) + QStringLiteral(" (") +
           listaColumnas(f.columnasReferidas) + QStringLiteral(")");
}

}  // namespace

const ColumnaTabla* DefinicionTabla::columna(const QString& n) const {
    for (const ColumnaTabla& c : columnas) {
        if (platform::IgualesTexto(c.nombre, n)) {
            return &c;
        }
    }
    return nullptr;
}

ColumnaTabla* DefinicionTabla::columna(const QString& n) {
    return const_cast<ColumnaTabla*>(std::as_const(*this).columna(n));
}

QString tipoDeclarado(const ColumnaTabla& c) {
    const QString tipo = c.tipo.toLower();
    static const QStringList conLargo{QStringLiteral("nvarchar"),  QStringLiteral("varchar"),
                                      QStringLiteral("nchar"),     QStringLiteral("char"),
                                      QStringLiteral("varbinary"), QStringLiteral("binary")};
    if (conLargo.contains(tipo)) {
        if (c.largo < 0) {
            return c.tipo + QStringLiteral("(max)");
        }
        if (c.largo > 0) {
            return c.tipo + QStringLiteral("(%1)").arg(c.largo);
        }
        return c.tipo;
    }
    if ((tipo == QLatin1String("decimal") || tipo == QLatin1String("numeric")) && c.precision > 0) {
        return c.tipo + QStringLiteral("(%1, %2)").arg(c.precision).arg(c.escala);
    }
    return c.tipo;
}

QString nombreSQL(const QString& nombre) {
    static const QRegularExpression simple(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (simple.match(nombre).hasMatch()) {
        return nombre;
    }
    QString n = nombre;
    return QStringLiteral("[") + n.replace(QStringLiteral("]"), QStringLiteral("]]")) +
           QStringLiteral("]");
}

QString validarQuitar(const DefinicionTabla& t, const QString& columna) {
    if (t.columnas.empty()) {
        return QStringLiteral("No se encontró la tabla %1 en la base de datos.").arg(t.nombre);
    }
    if (!t.columna(columna)) {
        return QStringLiteral("El campo %1 no existe en la tabla %2.").arg(columna, t.nombre);
    }
    if (!columna.startsWith(textos::kPrefijo, Qt::CaseInsensitive)) {
        return QStringLiteral(
                   "Solo se pueden quitar campos personalizados (su nombre empieza con P_); %1 "
                   "es un campo de la tabla %2.")
            .arg(columna, t.nombre);
    }
    if (t.columnas.size() < 2) {
        return QStringLiteral("El campo %1 es el único de la tabla %2.").arg(columna, t.nombre);
    }
    if (!t.referencias.empty()) {
        QStringList claves;
        for (const ClaveForanea& f : t.referencias) {
            claves << QStringLiteral("%1 (tabla %2)").arg(f.nombre, f.tabla);
        }
        return QStringLiteral(
                   "La tabla %1 no se puede reconstruir porque otras tablas la referencian con "
                   "claves foráneas: %2. No se modificó nada.")
            .arg(t.nombre, claves.join(QStringLiteral(", ")));
    }
    return {};
}

QStringList lotesQuitarCampo(const DefinicionTabla& t, const QString& columna) {
    const QString T = t.nombre;
    QStringList quedan;
    bool identidad = false;
    for (const ColumnaTabla& c : t.columnas) {
        // A computed column computes itself on the new table; it takes no values.
        if (!platform::IgualesTexto(c.nombre, columna) && c.calculo.isEmpty()) {
            quedan << c.nombre;
            identidad = identidad || c.identidad;
        }
    }
    const QString L = listaColumnas(quedan);

    QStringList lotes{QStringLiteral("BEGIN TRANSACTION"), loteCrear(t, columna)};
    // Both servers a definition is read from (SQL Server and the embedded
    // engine) take SET IDENTITY_INSERT.
    if (identidad) {
        lotes << QStringLiteral("SET IDENTITY_INSERT dbo.Tmp_") + T + QStringLiteral(" ON");
    }
    lotes << QStringLiteral("IF EXISTS(SELECT * FROM dbo.") + T + QStringLiteral(")") + kCrLf +
                 QStringLiteral("     EXEC('INSERT INTO dbo.Tmp_") + T + QStringLiteral("(") +
                 textos::literal(L) + QStringLiteral(")") + kCrLf +
                 QStringLiteral("        SELECT ") + textos::literal(L) +
                 QStringLiteral(" FROM dbo.") + T + QStringLiteral(" TABLOCKX')");
    if (identidad) {
        lotes << QStringLiteral("SET IDENTITY_INSERT dbo.Tmp_") + T + QStringLiteral(" OFF");
    }
    lotes << QStringLiteral("DROP TABLE dbo.") + T;
    lotes << QStringLiteral("EXECUTE sp_rename 'dbo.Tmp_") + T + QStringLiteral("', '") + T +
                 QStringLiteral("'");

    // Constraint names are unique in the schema, so the defaults take their
    // own names, and the keys and triggers come back, only once the old table
    // and its objects are gone.
    for (const ColumnaTabla& c : t.columnas) {
        if (platform::IgualesTexto(c.nombre, columna) || c.porDefecto.trimmed().isEmpty()) {
            continue;
        }
        lotes << QStringLiteral("EXECUTE sp_rename '") +
                     textos::literal(nombreDefaultProvisorio(t, c)) + QStringLiteral("', '") +
                     textos::literal(nombreDefault(t, c)) + QStringLiteral("', 'OBJECT'");
    }
    for (const IndiceTabla& i : t.indices) {
        if (i.clavePrimaria && !i.columnas.contains(columna, Qt::CaseInsensitive)) {
            lotes << loteIndice(t, i);
        }
    }
    for (const IndiceTabla& i : t.indices) {
        if (!i.clavePrimaria && !i.columnas.contains(columna, Qt::CaseInsensitive) &&
            !nombraColumna(i.filtro, columna)) {
            // An index that only carries the column along keeps its keys and
            // its other included columns.
            IndiceTabla sinColumna = i;
            sinColumna.incluidas.removeIf(
                [&columna](const QString& c) { return platform::IgualesTexto(c, columna); });
            lotes << loteIndice(t, sinColumna);
        }
    }
    for (const RestriccionCheck& c : t.checks) {
        if (!nombraColumna(c.definicion, columna)) {
            lotes << QStringLiteral("ALTER TABLE dbo.") + T + QStringLiteral(" ADD CONSTRAINT ") +
                         nombreSQL(c.nombre) + QStringLiteral(" CHECK ") +
                         expresionDefault(c.definicion);
        }
    }
    for (const ClaveForanea& f : t.foraneas) {
        if (!f.columnas.contains(columna, Qt::CaseInsensitive)) {
            lotes << loteForanea(t, f);
        }
    }
    const QString propio = textos::nombreTrigger(T, columna);
    for (int k = 0; k < t.triggers.size(); ++k) {
        if (k < t.nombresTriggers.size() && platform::IgualesTexto(t.nombresTriggers[k], propio)) {
            continue;  // the removed column's rule goes with it
        }
        lotes << t.triggers[k];
    }
    lotes << t.recrearAlFinal;
    lotes << QStringLiteral("COMMIT");
    return lotes;
}

QString textoScript(const QStringList& lotes) {
    return lotes.join(kCrLf + QStringLiteral("GO") + kCrLf) + kCrLf;
}

scripts::ResultadoEjecutar correrReconstruccion(const QStringList& lotes, const QString& ruta,
                                                bool& permitirBorrado) {
    // The runner decodes by the byte-order mark, so any name comes back exactly.
    const QByteArray contenido =
        platform::codificarTexto(textoScript(lotes), platform::Codificacion::Utf8);
    platform::escribirArchivo(ruta, contenido);  // whole or not at all: half a script never runs
    scripts::OpcionesEjecutar opciones;
    opciones.detenerEnError = true;
    opciones.mensajeFinal = false;
    return scripts::Ejecutar(ruta, nullptr, QString(), permitirBorrado, false, opciones);
}

}  // namespace designer

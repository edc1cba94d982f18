#include "db/TraduccionOracle.h"

#include "platform/Utilidades.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace db::oracle {

namespace {

constexpr auto kCI = QRegularExpression::CaseInsensitiveOption;
const QString kFormato = QStringLiteral("'DD/MM/YYYY'");

// Applies `f` to the parts of `s` that lie outside single-quoted literals.
template <typename F>
QString fueraDeLiterales(const QString& s, F f) {
    QString out;
    QString tramo;
    bool dentro = false;
    for (QChar c : s) {
        if (c == QLatin1Char('\'')) {
            if (!dentro) {
                out += f(tramo);
                tramo.clear();
            }
            out += c;
            dentro = !dentro;
            continue;
        }
        (dentro ? out : tramo) += c;
    }
    return out + f(tramo);
}

QString quitarTop(QString s) {
    static const QRegularExpression top(QStringLiteral("\\btop\\s*\\(?\\s*(\\d+)\\s*\\)?\\s+"),
                                        kCI);
    const QRegularExpressionMatch m = top.match(s);
    if (!m.hasMatch()) {
        return s;
    }
    const QString cuenta = m.captured(1);
    s.remove(m.capturedStart(), m.capturedLength());
    static const QRegularExpression where(QStringLiteral("\\bWHERE\\b"), kCI);
    const QString limite = (where.match(s).hasMatch() ? QStringLiteral(" AND ROWNUM <= ")
                                                      : QStringLiteral(" WHERE ROWNUM <= ")) +
                           cuenta;
    qsizetype antes = -1;
    for (const QString& corte : {QStringLiteral(" GROUP BY "), QStringLiteral("ORDER BY ")}) {
        const qsizetype i = s.indexOf(corte, 0, Qt::CaseInsensitive);
        if (i >= 0 && (antes < 0 || i < antes)) {
            antes = i;
        }
    }
    if (antes < 0) {
        return s + limite;
    }
    QString izquierda = s.left(antes);
    while (izquierda.endsWith(QLatin1Char(' '))) {
        izquierda.chop(1);
    }
    QString derecha = s.mid(antes);
    if (!derecha.startsWith(QLatin1Char(' '))) {
        derecha.prepend(QLatin1Char(' '));
    }
    return izquierda + limite + derecha;
}

QString columnasComoFecha(const QString& condicion) {
    static const QRegularExpression re = [] {
        QStringList nombres = columnasFecha();
        std::sort(nombres.begin(), nombres.end(),
                  [](const QString& a, const QString& b) { return a.size() > b.size(); });
        QStringList alternativas;
        for (const QString& n : nombres) {
            alternativas << QRegularExpression::escape(n);
        }
        return QRegularExpression(QStringLiteral("(?<![\\w.\"])((?:\\w+\\.)*(?:") +
                                      alternativas.join(QLatin1Char('|')) +
                                      QStringLiteral("))(?![\\w\"])"),
                                  kCI);
    }();
    return fueraDeLiterales(condicion, [](QString tramo) {
        return tramo.replace(re, QStringLiteral("TO_DATE(TO_CHAR(\\1,") + kFormato +
                                     QStringLiteral("),") + kFormato + QStringLiteral(")"));
    });
}

int anio(const QString& texto) {
    const int y = texto.toInt();
    if (texto.size() > 2) {
        return y;
    }
    return y < 30 ? 2000 + y : 1900 + y;  // the runtime's two-digit window
}

QString literalesComoFecha(const QString& s) {
    static const QRegularExpression dmy(
        QStringLiteral("'(\\d{1,2})/(\\d{1,2})/(\\d{4}|\\d{2})(?:[ T][0-9:.]*)?'"));
    static const QRegularExpression ymd(
        QStringLiteral("'(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T][0-9:.]*)?'"));
    QString out = s;
    for (const auto* re : {&dmy, &ymd}) {
        QString siguiente;
        qsizetype desde = 0;
        auto it = re->globalMatch(out);
        while (it.hasNext()) {
            const auto m = it.next();
            const bool iso = re == &ymd;
            const QDate d(anio(m.captured(iso ? 1 : 3)), m.captured(2).toInt(),
                          m.captured(iso ? 3 : 1).toInt());
            siguiente += out.mid(desde, m.capturedStart() - desde);
            siguiente += d.isValid() ? QStringLiteral("TO_DATE('") +
                                           d.toString(QStringLiteral("dd/MM/yyyy")) +
                                           QStringLiteral("',") + kFormato + QStringLiteral(")")
                                     : m.captured(0);
            desde = m.capturedEnd();
        }
        out = siguiente + out.mid(desde);
    }
    // A literal that was already converted by the author collapses to one TO_DATE.
    static const QRegularExpression doble(
        QStringLiteral("TO_DATE\\(TO_DATE\\(('[^']*',") + QRegularExpression::escape(kFormato) +
            QStringLiteral(")\\),") + QRegularExpression::escape(kFormato) + QStringLiteral("\\)"),
        kCI);
    return out.replace(doble, QStringLiteral("TO_DATE(\\1)"));
}

// The part of the statement after its first " WHERE " goes through `f`.
template <typename F>
QString enCondicion(const QString& s, const QString& marca, F f) {
    const qsizetype i = s.indexOf(marca, 0, Qt::CaseInsensitive);
    if (i < 0) {
        return s;
    }
    const qsizetype corte = i + marca.size();
    return s.left(corte) + f(s.mid(corte));
}

}  // namespace

const QStringList& columnasFecha() {
    static const QStringList lista = {"FECHA",
                                      "FECHAD",
                                      "FECHAH",
                                      "VENCIMIENTO",
                                      "FECHASUBDIARIO",
                                      "FECHAENTREGA",
                                      "FECHA_A_VENCER",
                                      "FECHA_DMR",
                                      "INGRESO",
                                      "EGRESO",
                                      "FECHAHORA_GRABACION",
                                      "FECHAHORA_MODIFICACION",
                                      "FECHA_COMPRA",
                                      "FECHA_REVALUACION",
                                      "VENCIMIENTO_REGISTRO",
                                      "VENCIMIENTO_SEGURO",
                                      "VTO_VTV",
                                      "VTO_C_VERDE",
                                      "VTO_SEGURO",
                                      "FECHAAVISO",
                                      "FECHAALARMA",
                                      "FECHALEIDO",
                                      "FECHAPRESENTACION",
                                      "FECHAVTOPRESENTACION",
                                      "FECHA_CIERRE",
                                      "FECHAMOV",
                                      "FECHA_DESDE",
                                      "FECHA_HASTA",
                                      "FECHA_ALTA",
                                      "FECHA_MODIFICACION",
                                      "\"FECHA DESDE\"",
                                      "\"FECHA HASTA\"",
                                      "FECHA_INICIO",
                                      "FECHA_FINALIZACION",
                                      "FECHA_RENDICION",
                                      "ACARGODESDE",
                                      "FECHACASAMIENTO",
                                      "FECHAINGRESO",
                                      "FECHANACIMIENTO",
                                      "FECHAINGRESOANTERIOR",
                                      "FECHAEGRESO",
                                      "VENCECONTRATO",
                                      "FECHAALTA",
                                      "PDESDE",
                                      "PHASTA",
                                      "FECHAPROCESO",
                                      "FECHAHORAENTREVISTA",
                                      "FECHAOPERATIVA",
                                      "FECHAPAGO",
                                      "FECHAHORA",
                                      "FECHASOLICITUD",
                                      "FECHACARGA",
                                      "FECHACOMPROMETIDO",
                                      "FECHAORDENCPRA",
                                      "VENCEM",
                                      "VENCER",
                                      "FECHA_GRABACION",
                                      "FHOFERTADESDE",
                                      "FHOFERTAHASTA",
                                      "FHOPERATIVA",
                                      "FHALTA",
                                      "FHCIERRE",
                                      "COT_FECHA",
                                      "FECHAESTINCIO",
                                      "FECHAESTFIN",
                                      "FECHAFINALIZACION",
                                      "FECHAENTREGA",
                                      "FECHAENCPTE",
                                      "FECHAINCIO",
                                      "FECHAFIN",
                                      "FECHAREALINICIO",
                                      "FECHAREALFIN",
                                      "FECHAINVIADO",
                                      "FECHARECIBIDO",
                                      "ACTUALIZADO",
                                      "FECHA_ANULACION",
                                      "DIAMOLIENDA",
                                      "DIAMEZCLA",
                                      "FECHAEMISION",
                                      "FINALIZADO",
                                      "SINCRONIZADO",
                                      "VENCEA",
                                      "VENCEB",
                                      "VENCEC",
                                      "VENCEE",
                                      "VENCEX"};
    return lista;
}

QString traducir(const QString& valor) {
    if (platform::ContarPalabras(valor) == 1) {
        return platform::IgualesTexto(platform::TrimBlancos(valor), QStringLiteral("LEN"))
                   ? QStringLiteral("LENGTH")
                   : valor;
    }
    QString s = quitarTop(valor);
    static const QRegularExpression len(QStringLiteral("(?<!\\w)LEN {0,4}\\("), kCI);
    s.replace(len, QStringLiteral("LENGTH("));
    s.replace(QLatin1Char('['), QLatin1Char('"')).replace(QLatin1Char(']'), QLatin1Char('"'));
    s = enCondicion(s, QStringLiteral(" WHERE "), columnasComoFecha);
    s = literalesComoFecha(s);
    s.replace(QStringLiteral("Charindex"), QStringLiteral("InStr"), Qt::CaseInsensitive);
    s.replace(QStringLiteral("CONVERT(NVARCHAR,"), QStringLiteral("TO_CHAR("), Qt::CaseInsensitive);
    s.replace(QStringLiteral("CONVERT(INT,"), QStringLiteral("TO_NUMBER("), Qt::CaseInsensitive);
    s = enCondicion(s, QStringLiteral("WHERE "), [](QString c) {
        return c.replace(QStringLiteral("= ''"), QStringLiteral(" IS NULL "))
            .replace(QStringLiteral("=''"), QStringLiteral(" IS NULL "));
    });
    static const QRegularExpression estilo(QStringLiteral("(TO_CHAR\\([^()]*?,\\s*)103(\\s*\\))"),
                                           kCI);
    s.replace(estilo, QStringLiteral("\\1") + kFormato + QStringLiteral("\\2"));
    s.replace(QStringLiteral("SUBSTRING("), QStringLiteral("SUBSTR("), Qt::CaseInsensitive);
    s.replace(QStringLiteral("ISNULL("), QStringLiteral("NVL("), Qt::CaseInsensitive);
    return s;
}

QStringList partirLote(const QString& lote) {
    QString s = lote;
    s.replace(QStringLiteral("SET NOCOUNT ON"), QString(), Qt::CaseInsensitive);
    s.replace(QStringLiteral("SET NOCOUNT OFF"), QString(), Qt::CaseInsensitive);
    static const QRegularExpression goLinea(QStringLiteral("^[ \\t]*GO[ \\t]*\\r?$"),
                                            kCI | QRegularExpression::MultilineOption);
    s.replace(goLinea, QStringLiteral(" "));
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "))
        .replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
    s.replace(QStringLiteral(" GO "), QStringLiteral(" "), Qt::CaseInsensitive);
    static const QRegularExpression inicio(QStringLiteral("\\bBEGIN TRANS(ACTION)?\\b"), kCI);
    static const QRegularExpression fin(QStringLiteral("\\bCOMMIT TRANS(ACTION)?\\b"), kCI);
    static const QRegularExpression vuelta(QStringLiteral("\\bROLLBACK TRANS(ACTION)?\\b"), kCI);
    s.replace(inicio, QStringLiteral("SET TRANSACTION"));
    s.replace(fin, QStringLiteral("COMMIT"));
    s.replace(vuelta, QStringLiteral("ROLLBACK"));

    static const QRegularExpression comienzo(
        QStringLiteral("(?<!\\w)(?:INSERT |DELETE |UPDATE |CREATE |DROP |ALTER |SET TRANSACTION\\b|"
                       "COMMIT\\b|ROLLBACK\\b|IF NOT EXIST|IF EXIST|GRANT )"),
        kCI);
    // Statement starts, skipping words inside quoted literals.
    std::vector<qsizetype> cortes;
    auto it = comienzo.globalMatch(s);
    while (it.hasNext()) {
        const qsizetype p = it.next().capturedStart();
        if (s.left(p).count(QLatin1Char('\'')) % 2 == 0) {
            cortes.push_back(p);
        }
    }
    cortes.push_back(s.size());
    QStringList sentencias;
    qsizetype desde = 0;
    for (qsizetype c : cortes) {
        const QString t = platform::TrimBlancos(s.mid(desde, c - desde));
        if (!t.isEmpty()) {
            sentencias << t;
        }
        desde = c;
    }
    return sentencias;
}

bool soloSqlServer(const QString& sentencia) {
    return sentencia.contains(QStringLiteral("SET NOCOUNT"), Qt::CaseInsensitive) ||
           sentencia.contains(QStringLiteral("IF NOT EXIST"), Qt::CaseInsensitive);
}

}  // namespace db::oracle

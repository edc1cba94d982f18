// Reading a validation trigger back into the rule the designer wrote, so that
// changing a rule starts from the one in force instead of from blank boxes.
#include "designer/TextosCampos.h"

#include <QRegularExpression>

namespace designer::textos {

namespace {

// A constant of the rule: a quoted text (quotes doubled inside) or a number.
const QString kValor = QStringLiteral(R"(('(?:[^']|'')*'|[-+.0-9A-Za-z]+))");
const QString kMensaje = QStringLiteral(R"('((?:[^']|'')*)')");
const QString kCabeza = QStringLiteral(
    R"(^\s*CREATE\s+TRIGGER\s+\S+\s+ON\s+\[[^\]]+\]\s+FOR\s+INSERT\s*,\s*UPDATE\s+AS\s+)");

// The form this designer writes: every inserted row checked, the change undone.
const QRegularExpression& formaPropia() {
    static const QRegularExpression re(
        kCabeza +
            QStringLiteral(
                R"(IF\s+EXISTS\s*\(\s*SELECT\s+\*\s+FROM\s+Inserted\s+WHERE\s+NOT\s*\(\s*)") +
            QStringLiteral(R"(\[?(\w+)\]?\s*(<>|=|<|>)\s*)") + kValor +
            QStringLiteral(R"(\s*\)\s*\)\s*BEGIN\s+RAISERROR\s*\(\s*)") + kMensaje +
            QStringLiteral(R"(\s*,\s*16\s*,\s*1\s*\)\s*ROLLBACK\s+TRANSACTION\s+END\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The form the family's earlier designer wrote: one row's value compared.
const QRegularExpression& formaAnterior() {
    static const QRegularExpression re(
        kCabeza +
            QStringLiteral(R"(IF\s+NOT\s*\(\s*SELECT\s+\[?(\w+)\]?\s+from\s+Inserted\s*\)\s*)") +
            QStringLiteral(R"((<>|=|<|>)\s*)") + kValor +
            QStringLiteral(R"(\s+RAISERROR\s*\(\s*)") + kMensaje +
            QStringLiteral(R"(\s*,\s*16\s*,\s*1\s*\)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

QString sinComillas(const QString& constante) {
    if (constante.size() >= 2 && constante.startsWith(QLatin1Char('\'')) &&
        constante.endsWith(QLatin1Char('\''))) {
        QString t = constante.mid(1, constante.size() - 2);
        return t.replace(QStringLiteral("''"), QStringLiteral("'"));
    }
    return constante;
}

}  // namespace

std::optional<ReglaLeida> leerRegla(const QString& textoTrigger) {
    for (const QRegularExpression* forma : {&formaPropia(), &formaAnterior()}) {
        const QRegularExpressionMatch m = forma->match(textoTrigger);
        if (!m.hasMatch()) {
            continue;
        }
        QString mensaje = m.captured(4);
        return ReglaLeida{m.captured(1), m.captured(2), m.captured(3), sinComillas(m.captured(3)),
                          mensaje.replace(QStringLiteral("''"), QStringLiteral("'"))};
    }
    return std::nullopt;
}

}  // namespace designer::textos

#include "ado/embedded/LiteralesSql.h"

#include "ado/embedded/Sqlite.h"

namespace ado::embedded {

namespace {

bool esBinaria(const Token& t) {
    return t.clase == Clase::Numero && t.texto.size() >= 2 &&
           (t.texto[1] == QLatin1Char('x') || t.texto[1] == QLatin1Char('X'));
}

bool esBitABit(const Token& t) {
    return t.simbolo('&') || t.simbolo('|') || t.simbolo('^') || t.simbolo('~');
}

}  // namespace

QByteArray bytesBinarios(QStringView texto) {
    QString digitos = texto.mid(2).toString();
    if (digitos.size() % 2 != 0) {
        digitos.prepend(QLatin1Char('0'));
    }
    return QByteArray::fromHex(digitos.toLatin1());
}

bool esMoneda(const Token& t) {
    return t.clase == Clase::Numero && t.texto.startsWith(QLatin1Char('$'));
}

QString constanteSqlite(const std::vector<Token>& t, int i) {
    const Token& k = t[static_cast<std::size_t>(i)];
    if (esMoneda(k)) {
        return QStringLiteral("qx_convert('money', '") + k.texto.mid(1) + QStringLiteral("')");
    }
    if (!esBinaria(k)) {
        return k.texto;
    }
    const QByteArray b = bytesBinarios(k.texto);
    const bool entero =
        (i > 0 && esBitABit(t[static_cast<std::size_t>(i - 1)])) ||
        (i + 1 < static_cast<int>(t.size()) && esBitABit(t[static_cast<std::size_t>(i + 1)]));
    if (entero && b.size() <= 8) {
        // The operand as int (or bigint past four bytes): its bytes big-endian.
        qint64 v = 0;
        for (const char c : b) {
            v = (v << 8) | static_cast<unsigned char>(c);
        }
        return QString::number(b.size() <= 4 ? static_cast<qint64>(static_cast<qint32>(v)) : v);
    }
    return QStringLiteral("x'") + QString::fromLatin1(b.toHex().toUpper()) + QLatin1Char('\'');
}

int escapeOdbc(const std::vector<Token>& t, int i, int b, QString& sql) {
    if (i + 3 >= b || !t[i].simbolo('{') || t[i + 2].clase != Clase::Cadena ||
        !t[i + 3].simbolo('}')) {
        return -1;
    }
    const QString valor = literal(t[i + 2].texto);
    if (t[i + 1].es("d") || t[i + 1].es("ts")) {
        sql = QStringLiteral("qx_convert('datetime', ") + valor + QLatin1Char(')');
    } else if (t[i + 1].es("t")) {
        sql = QStringLiteral("qx_convert('datetime', substr(getdate(), 1, 11) || ") + valor +
              QLatin1Char(')');
    } else {
        return -1;
    }
    return i + 3;
}

}  // namespace ado::embedded

// Exact numbers and conversions between types as SQL Server does them: the
// result precision and scale of each operation, rounding halves away from zero,
// and the error each impossible conversion gives.
#include "ado/embedded/valores/ConversionSql.h"
#include "ado/embedded/valores/DecimalSql.h"
#include "ado/embedded/valores/FalloValor.h"

#include <gtest/gtest.h>

namespace prueba {
namespace {

using namespace ado::embedded::valores;
using ado::embedded::leerTipo;

Decimal d(const char* texto) {
    return *Decimal::leer(QString::fromLatin1(texto));
}

template <class F>
long errorDe(F&& f) {
    try {
        f();
    } catch (const FalloValor& e) {
        return e.nativo;
    }
    return 0;
}

TEST(ValoresNumeros, TiposDeResultado) {
    const struct {
        const char* operacion;
        TipoDecimal obtenido;
        TipoDecimal esperado;
    } casos[] = {
        {"(10,2) + (5,4)", tipoSuma({10, 2}, {5, 4}), {13, 4}},
        {"(38,10) + (38,10)", tipoSuma({38, 10}, {38, 10}), {38, 10}},
        {"(10,2) * (5,4)", tipoProducto({10, 2}, {5, 4}), {16, 6}},
        {"(38,10) * (38,10)", tipoProducto({38, 10}, {38, 10}), {38, 6}},
        {"(19,4) * (19,4)", tipoProducto({19, 4}, {19, 4}), {38, 7}},
        {"(10,2) / (5,4)", tipoDivision({10, 2}, {5, 4}), {20, 8}},
        {"(2,1) / (1,0)", tipoDivision({2, 1}, {1, 0}), {7, 6}},
        {"(38,10) / (38,10)", tipoDivision({38, 10}, {38, 10}), {38, 6}},
        {"SUM (10,2)", tipoSumaAgregada({10, 2}), {38, 2}},
        {"AVG (10,2)", tipoPromedio({10, 2}), {38, 6}},
        {"AVG (20,8)", tipoPromedio({20, 8}), {38, 8}},
        {"literal 123.45", tipoLiteral(d("123.45")), {5, 2}},
        {"literal 0.05", tipoLiteral(d("0.05")), {3, 2}},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(c.obtenido.precision, c.esperado.precision) << c.operacion;
        EXPECT_EQ(c.obtenido.escala, c.esperado.escala) << c.operacion;
    }
}

TEST(ValoresNumeros, OperacionesExactas) {
    const TipoDecimal t42{4, 2};
    const TipoDecimal entero{10, 0};
    EXPECT_EQ(sumar(d("0.1"), {1, 1}, d("0.2"), {1, 1}).texto(), QStringLiteral("0.3"));
    EXPECT_EQ(restar(d("2328.60"), {6, 2}, d("0.01"), {3, 2}).texto(), QStringLiteral("2328.59"));
    EXPECT_EQ(multiplicar(d("18.60"), t42, d("3"), entero).texto(), QStringLiteral("55.80"));
    EXPECT_EQ(dividir(d("1.0"), {2, 1}, d("3"), {1, 0}).texto(), QStringLiteral("0.333333"));
    EXPECT_EQ(dividir(d("2.0"), {2, 1}, d("3"), {1, 0}).texto(), QStringLiteral("0.666667"));
    EXPECT_EQ(dividir(d("-2.0"), {2, 1}, d("3"), {1, 0}).texto(), QStringLiteral("-0.666667"));
    EXPECT_EQ(errorDe([&] { dividir(d("1"), entero, d("0.00"), {3, 2}); }), 8134);
    const Decimal mayor = d("99999999999999999999999999999999999999");
    EXPECT_EQ(errorDe([&] { sumar(mayor, {38, 0}, d("1"), {1, 0}); }), 8115);
    EXPECT_EQ(d("2.50").comparar(d("2.5")), 0);
    EXPECT_LT(d("-3").comparar(d("2.99")), 0);
}

TEST(ValoresNumeros, CastYRoundRedondeanLasMitadesLejosDeCero) {
    EXPECT_EQ(ajustarDecimal(d("2.675"), {10, 2}).texto(), QStringLiteral("2.68"));
    EXPECT_EQ(ajustarDecimal(d("-2.675"), {10, 2}).texto(), QStringLiteral("-2.68"));
    EXPECT_EQ(ajustarDecimal(d("2.674"), {10, 2}).texto(), QStringLiteral("2.67"));
    EXPECT_EQ(ajustarDecimal(d("5"), {10, 2}).texto(), QStringLiteral("5.00"));
    EXPECT_EQ(errorDe([&] { ajustarDecimal(d("123.4"), {3, 1}); }), 8115);
    EXPECT_EQ(errorDe([&] { ajustarDecimal(d("99.995"), {4, 2}); }), 8115);  // rounds to 100.00
    EXPECT_EQ(redondear(d("1.2345"), 2).texto(), QStringLiteral("1.2300"));
    EXPECT_EQ(redondear(d("1.2355"), 3, true).texto(), QStringLiteral("1.2350"));
    EXPECT_EQ(redondear(d("1250.5"), -2).texto(), QStringLiteral("1300.0"));
    EXPECT_EQ(redondear(d("-1250.5"), -2).texto(), QStringLiteral("-1300.0"));
}

TEST(ValoresNumeros, LecturaDeTextoYDeDoble) {
    EXPECT_EQ(d(" -12.50 ").texto(), QStringLiteral("-12.50"));
    EXPECT_EQ(d(".5").texto(), QStringLiteral("0.5"));
    EXPECT_EQ(d("007").texto(), QStringLiteral("7"));
    for (const char* malo : {"abc", "", "1.2.3", "1e5", "- 1", "."}) {
        EXPECT_FALSE(Decimal::leer(QString::fromLatin1(malo))) << malo;
    }
    // A stored double gives back the decimal it was written as.
    EXPECT_EQ(Decimal::deDouble(0.1)->texto(), QStringLiteral("0.1"));
    EXPECT_EQ(Decimal::deDouble(2328.6)->texto(), QStringLiteral("2328.6"));
    EXPECT_EQ(Decimal::deDouble(-1234567.8912)->texto(), QStringLiteral("-1234567.8912"));
    EXPECT_DOUBLE_EQ(d("0.3").aDouble(), 0.3);
}

TEST(ValoresNumeros, ConversionesYSusErrores) {
    const ReglasFecha mdy{OrdenFecha::mdy, &idiomaIngles()};
    const struct {
        QVariant valor;
        const char* tipo;
        QVariant esperado;
        long nativo;
    } casos[] = {
        {QStringLiteral(" 12 "), "int", qint64(12), 0},
        {QStringLiteral("notanumber"), "int", {}, 245},
        {QStringLiteral("2.5"), "int", {}, 245},
        {QStringLiteral("99999999999"), "int", {}, 248},
        {QStringLiteral("300"), "tinyint", {}, 244},
        {2.9, "int", qint64(2), 0},
        {-2.9, "int", qint64(-2), 0},
        {qint64(300), "tinyint", {}, 220},
        {qint64(70000), "smallint", {}, 220},
        {qint64(3000000000), "int", {}, 8115},
        {3e9, "int", {}, 8115},
        {QStringLiteral("true"), "bit", qint64(1), 0},
        {qint64(5), "bit", qint64(1), 0},
        {QStringLiteral("abc"), "decimal(10,2)", {}, 8114},
        {QStringLiteral("12.345"), "decimal(10,2)", 12.35, 0},
        {QStringLiteral("1234567890"), "decimal(5,2)", {}, 8115},
        {QStringLiteral("x"), "money", {}, 235},
        {QStringLiteral("$1,234.56"), "money", 1234.56, 0},
        {0.1 + 0.2, "money", 0.3, 0},
        {1.23456, "money", 1.2346, 0},
        {1e15, "money", {}, 8115},
        {QStringLiteral("abc"), "float", {}, 8114},
        {QStringLiteral("7/4/1996"), "datetime", QStringLiteral("1996-07-04 00:00:00.000"), 0},
        {QStringLiteral("7/16/1996 10:00:00.999"), "smalldatetime",
         QStringLiteral("1996-07-16 10:00:00.000"), 0},
        {qint64(1), "datetime", QStringLiteral("1900-01-02 00:00:00.000"), 0},
        {1.5, "datetime", QStringLiteral("1900-01-02 12:00:00.000"), 0},
        {qint64(1), "date", {}, 529},
        {QStringLiteral("x"), "uniqueidentifier", {}, 8169},
        {QStringLiteral("abcdef"), "nvarchar(3)", QStringLiteral("abc"), 0},
        {QVariant(), "int", QVariant(), 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " <- " + c.valor.toString().toStdString());
        try {
            const QVariant r = convertirValor(c.valor, leerTipo(QString::fromLatin1(c.tipo)), mdy);
            EXPECT_EQ(c.nativo, 0) << "converted to " << r.toString().toStdString();
            EXPECT_EQ(r, c.esperado);
        } catch (const FalloValor& f) {
            EXPECT_EQ(f.nativo, c.nativo) << f.mensaje.toStdString();
        }
    }
}

}  // namespace
}  // namespace prueba

// Sample customers and suppliers, their additional data and the article list.
#include "ado/demo/DatosDemo.h"
#include "ado/demo/Guion.h"
#include "ado/demo/Muestras.h"

namespace ado::demo {

namespace {

using Fila = std::vector<QVariant>;
using namespace muestras;

constexpr int kClientes = 120;
constexpr int kProveedores = 40;
constexpr int kDiasPago[] = {0, 30, 60, 90};

QString codigoCuenta(bool cliente, int n) {
    return QStringLiteral("%1%2")
        .arg(cliente ? QLatin1Char('C') : QLatin1Char('P'))
        .arg(n, 5, 10, QLatin1Char('0'));
}

QString razonSocial(Azar& a, int n) {
    // Some customers are people, the rest companies.
    if (n % 4 == 0) {
        return persona(a);
    }
    return u(a.uno(kRazones)) + QLatin1Char(' ') + u(a.uno(kApellidos)) + QStringLiteral(", ") +
           u(a.uno(kFormas));
}

QString cuentas(Azar& a) {
    std::vector<Fila> filas;
    for (int i = 1; i <= kClientes + kProveedores; ++i) {
        const bool cliente = i <= kClientes;
        const int n = cliente ? i : i - kClientes;
        const Lugar& l = a.uno(kLugares);
        const QString nombre = razonSocial(a, n);
        const double limite = cliente ? a.entre(10, 300) * 100.0 : 0.0;
        const double saldo = static_cast<double>(a.entre(-150000, 900000)) / 100.0;
        filas.push_back({codigoCuenta(cliente, n), nombre,
                         cliente ? QStringLiteral("C") : QStringLiteral("P"), nif(a, n % 4 != 0),
                         QStringLiteral("%1, %2").arg(u(a.uno(kCalles))).arg(a.entre(1, 180)),
                         u(l.localidad), u(l.provincia), u(l.postal), telefono(a, n % 3 == 0),
                         n % 5 == 0 ? QVariant() : QVariant(correo(nombre)),
                         cliente ? QVariant(limite) : QVariant(), saldo, fecha(a, 1999, 2026),
                         n % 11 == 0, n % 17 != 0});
    }
    return inserciones(
        QStringLiteral("MA_CUENTAS"),
        {QStringLiteral("Codigo"), QStringLiteral("Nombre"), QStringLiteral("Tipo"),
         QStringLiteral("NIF"), QStringLiteral("Domicilio"), QStringLiteral("Localidad"),
         QStringLiteral("Provincia"), QStringLiteral("CodigoPostal"), QStringLiteral("Telefono"),
         QStringLiteral("Email"), QStringLiteral("LimiteCredito"), QStringLiteral("Saldo"),
         QStringLiteral("FECHA_ALTA"), QStringLiteral("Confidencial"), QStringLiteral("Activa")},
        filas);
}

QString cuentasAdicionales(Azar& a) {
    const char* const cargos[] = {"Gerente", "Jefe de compras", "Administración",
                                  "Responsable de almacén", "Director financiero"};
    const char* const rubros[] = {"Alimentación", "Construcción", "Hostelería", "Automoción",
                                  "Agricultura",  "Ferretería",   "Textil",     "Logística"};
    const char* const notas[] = {
        "Entregar por la mañana, de 8:00 a 13:00.", "Pide factura electrónica.",
        "Cliente preferente: no cobrar portes.", "Cerrado en agosto por vacaciones."};
    std::vector<Fila> filas;
    for (int i = 1; i <= kClientes + kProveedores; i += 2) {
        const bool cliente = i <= kClientes;
        const int n = cliente ? i : i - kClientes;
        filas.push_back(
            {codigoCuenta(cliente, n), persona(a), u(a.uno(cargos)), telefono(a, true),
             n % 3 == 0 ? QVariant(QStringLiteral("https://www.empresa%1.example").arg(n))
                        : QVariant(),
             u(a.uno(rubros)), a.uno(kDiasPago),
             n % 4 == 1 ? QVariant(u(a.uno(notas))) : QVariant(), fecha(a, 2024, 2026)});
    }
    return inserciones(QStringLiteral("MA_CUENTASADIC"),
                       {QStringLiteral("Codigo"), QStringLiteral("Contacto"),
                        QStringLiteral("Cargo"), QStringLiteral("TelefonoContacto"),
                        QStringLiteral("Web"), QStringLiteral("Rubro"), QStringLiteral("DiasPago"),
                        QStringLiteral("Observaciones"), QStringLiteral("FECHA_MODIFICACION")},
                       filas);
}

QString articulos(Azar& a) {
    struct Familia {
        const char* nombre;
        const char* unidad;
        const char* productos[5];
    };
    const Familia familias[] = {
        {"Lubricantes",
         "l",
         {"Aceite motor 10W-40", "Aceite hidráulico HV 46", "Líquido de frenos DOT 4",
          "Anticongelante orgánico", "Grasa de litio"}},
        {"Neumáticos",
         "ud",
         {"Neumático 215/75 R16C", "Neumático 315/80 R22.5", "Neumático 195/65 R15",
          "Cámara 7.50-16", "Válvula de neumático"}},
        {"Filtros",
         "ud",
         {"Filtro de aceite", "Filtro de gasóleo", "Filtro de aire", "Filtro de habitáculo",
          "Filtro secador de aire"}},
        {"Recambios",
         "ud",
         {"Pastillas de freno delanteras", "Disco de freno ventilado", "Batería 12 V 180 Ah",
          "Escobilla limpiaparabrisas", "Lámpara H7 24 V"}},
        {"Ferretería",
         "ud",
         {"Tornillo hexagonal M10 × 40", "Tuerca autoblocante M12", "Brida de nailon 300 mm",
          "Cinta americana", "Guantes de nitrilo (caja)"}},
        {"Embalaje",
         "rollo",
         {"Film estirable 23 µm", "Cinta de embalar marrón", "Fleje de poliéster",
          "Cantonera de cartón", "Palé europeo"}},
    };
    const char* const marcas[] = {"Repsol", "Michelin", "Mann-Filter", "Bosch",
                                  "Würth",  "Cepsa",    "Genérica"};
    std::vector<Fila> filas;
    int n = 0;
    for (int vuelta = 0; vuelta < 4; ++vuelta) {
        for (const Familia& f : familias) {
            for (const char* producto : f.productos) {
                ++n;
                const double costo = static_cast<double>(a.entre(150, 45000)) / 100.0;
                const QString marca = u(a.uno(marcas));
                filas.push_back(
                    {QStringLiteral("A%1").arg(n, 5, 10, QLatin1Char('0')),
                     vuelta == 0 ? u(producto) : QStringLiteral("%1 (%2)").arg(u(producto), marca),
                     u(f.nombre), marca, u(f.unidad), costo,
                     static_cast<double>(qRound(costo * (1.25 + a.entre(0, 40) / 100.0) * 100)) /
                         100.0,
                     static_cast<double>(a.entre(0, 500)), static_cast<double>(a.entre(0, 50)),
                     QStringLiteral("84%1").arg(a.entre(100000000, 999999999)) +
                         QString::number(n % 10),
                     n % 23 != 0, fecha(a, 2015, 2026)});
            }
        }
    }
    return inserciones(
        QStringLiteral("V_MA_ARTICULOS"),
        {QStringLiteral("IdArticulo"), QStringLiteral("Descripcion"), QStringLiteral("Familia"),
         QStringLiteral("Marca"), QStringLiteral("UnidadMedida"), QStringLiteral("PrecioCosto"),
         QStringLiteral("PrecioVenta"), QStringLiteral("Stock"), QStringLiteral("StockMinimo"),
         QStringLiteral("CodigoBarra"), QStringLiteral("Activo"), QStringLiteral("FECHA_ALTA")},
        filas);
}

}  // namespace

QStringList lotesCuentasYArticulos() {
    Azar a(19980302);
    return {cuentas(a), cuentasAdicionales(a), articulos(a)};
}

}  // namespace ado::demo

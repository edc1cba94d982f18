// Sample rows of the master tables, composed from lists of Spanish names,
// places and products with a fixed seed, so every demo server holds the same data.
#include "ado/demo/DatosDemo.h"
#include "ado/demo/Guion.h"
#include "ado/demo/Muestras.h"

#include <QDate>
#include <cstdint>

namespace ado::demo {

namespace {

using Fila = std::vector<QVariant>;
using namespace muestras;

// ---------------------------------------------------------------- vehicles

struct ModeloVehiculo {
    const char* modelo;
    const char* descripcion;
};
const ModeloVehiculo kModelos[] = {
    {"Renault Master", "Furgón de reparto, 3,5 t"},
    {"Iveco Daily", "Camión ligero con caja cerrada"},
    {"Mercedes-Benz Sprinter", "Furgoneta de carga, techo elevado"},
    {"Volvo FH 460", "Cabeza tractora para larga distancia"},
    {"Scania R 450", "Cabeza tractora, cabina dormitorio"},
    {"Citroën Berlingo", "Furgoneta pequeña para reparto urbano"},
    {"Ford Transit Custom", "Furgoneta con estanterías de taller"},
    {"MAN TGL 12.250", "Camión rígido con trampilla elevadora"},
    {"SEAT León", "Turismo de comerciales"},
    {"Toyota Hilux", "Pick-up para obra y campo"},
};
const char* const kUbicaciones[] = {"Nave central, Madrid",  "Base logística de Coslada",
                                    "Delegación de Sevilla", "Delegación de Valencia",
                                    "Taller propio, Toledo", "Almacén de Zaragoza"};

std::vector<QString> codigosVehiculo() {
    std::vector<QString> codigos;
    for (int i = 1; i <= 40; ++i) {
        codigos.push_back(QStringLiteral("VH%1").arg(i, 4, 10, QLatin1Char('0')));
    }
    return codigos;
}

QString vehiculos(Azar& a) {
    static const char consonantes[] = "BCDFGHJKLMNPRSTVWXYZ";
    std::vector<Fila> filas;
    for (const QString& codigo : codigosVehiculo()) {
        const ModeloVehiculo& m = a.uno(kModelos);
        QString matricula = QStringLiteral("%1 ").arg(a.entre(0, 9999), 4, 10, QLatin1Char('0'));
        for (int k = 0; k < 3; ++k) {
            matricula += QLatin1Char(consonantes[a.entre(0, 19)]);
        }
        const QString serie =
            QStringLiteral("VF%1%2").arg(a.entre(100000, 999999)).arg(a.entre(1000, 9999));
        const QString caracteristicas =
            QStringLiteral("Año %1; %2 km; ITV hasta %3.")
                .arg(a.entre(2012, 2025))
                .arg(a.entre(8, 420) * 1000)
                .arg(fecha(a, 2026, 2027).toString(QStringLiteral("dd/MM/yyyy")));
        filas.push_back({codigo, matricula, u(m.modelo), serie, u(m.descripcion),
                         u(a.uno(kUbicaciones)), caracteristicas, QVariant()});
    }
    return inserciones(
        QStringLiteral("MA_VEHICULOS"),
        {QStringLiteral("Codigo"), QStringLiteral("Matricula"), QStringLiteral("Modelo"),
         QStringLiteral("Serie"), QStringLiteral("Descripcion"), QStringLiteral("Ubicacion"),
         QStringLiteral("Caracteristicas"), QStringLiteral("Imagen")},
        filas);
}

QString choferes(Azar& a) {
    const char* const categorias[] = {"B", "C1", "C", "C+E", "D"};
    std::vector<Fila> filas;
    const auto vehiculos = codigosVehiculo();
    for (int i = 1; i <= 30; ++i) {
        const Lugar& l = a.uno(kLugares);
        const bool activo = i % 9 != 0;
        filas.push_back(
            {QStringLiteral("CH%1").arg(i, 3, 10, QLatin1Char('0')), persona(a),
             nif(a, false) + QString::number(i % 10), telefono(a, true),
             QStringLiteral("%1, %2").arg(u(a.uno(kCalles))).arg(a.entre(1, 120)), u(l.localidad),
             u(a.uno(categorias)), fecha(a, 2026, 2031), fecha(a, 2005, 2025),
             activo ? QVariant(vehiculos[static_cast<std::size_t>(i - 1)]) : QVariant(), activo,
             i % 7 == 0 ? QVariant(u("Curso de mercancías peligrosas (ADR) en vigor."))
                        : QVariant()});
    }
    return inserciones(
        QStringLiteral("MA_CHOFERES"),
        {QStringLiteral("Codigo"), QStringLiteral("Nombre"), QStringLiteral("DNI"),
         QStringLiteral("Telefono"), QStringLiteral("Domicilio"), QStringLiteral("Localidad"),
         QStringLiteral("CategoriaCarne"), QStringLiteral("VENCIMIENTO_REGISTRO"),
         QStringLiteral("FECHAINGRESO"), QStringLiteral("Vehiculo"), QStringLiteral("Activo"),
         QStringLiteral("Observaciones")},
        filas);
}

QString mantenimientos(Azar& a) {
    struct Trabajo {
        const char* tipo;
        const char* descripcion;
        int importeMin;
        int importeMax;
    };
    const Trabajo trabajos[] = {
        {"Preventivo", "Cambio de aceite y filtros", 90, 260},
        {"Preventivo", "Revisión de frenos y pastillas", 120, 480},
        {"Neumáticos", "Sustitución de neumáticos del eje trasero", 300, 1400},
        {"Correctivo", "Reparación del embrague", 650, 2100},
        {"ITV", "Inspección técnica periódica", 45, 120},
        {"Correctivo", "Cambio de batería y revisión del alternador", 140, 390},
        {"Carrocería", "Reparación de golpe en el portón", 220, 950},
        {"Preventivo", "Cambio de correa de distribución", 380, 820},
    };
    const char* const talleres[] = {"Talleres Núñez e Hijos", "Neumáticos Guadarrama",
                                    "Servicio oficial Iveco Coslada", "Autos Peña Sevilla",
                                    "Electromecánica Ibáñez"};
    const auto vehiculos = codigosVehiculo();
    std::vector<Fila> filas;
    for (int i = 1; i <= 100; ++i) {
        const Trabajo& t = a.uno(trabajos);
        const QDate cuando = fecha(a, 2023, 2026);
        const bool realizado = cuando < QDate(2026, 11, 1);
        filas.push_back(
            {QStringLiteral("MT%1").arg(i, 5, 10, QLatin1Char('0')), a.uno(vehiculos), cuando,
             u(t.tipo), a.entre(5, 420) * 1000 + a.entre(0, 999), u(a.uno(talleres)),
             u(t.descripcion),
             static_cast<double>(a.entre(t.importeMin * 100, t.importeMax * 100)) / 100.0,
             realizado});
    }
    return inserciones(
        QStringLiteral("V_MA_MANTENIMIENTOS"),
        {QStringLiteral("Codigo"), QStringLiteral("Vehiculo"), QStringLiteral("FECHA"),
         QStringLiteral("Tipo"), QStringLiteral("Kilometraje"), QStringLiteral("Taller"),
         QStringLiteral("Descripcion"), QStringLiteral("Importe"), QStringLiteral("Realizado")},
        filas);
}

}  // namespace

QStringList lotesDatosMaestros() {
    Azar a(20261213);
    QStringList lotes{vehiculos(a), choferes(a), mantenimientos(a)};
    lotes << lotesCuentasYArticulos();
    return lotes;
}

}  // namespace ado::demo

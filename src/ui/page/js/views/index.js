// Each view module registers itself with the page core (see ../registry.js);
// adding a view is one import line here.
import "./contribuyentes/contribuyentes.js";
import "./iva-favor/iva-favor.js";
import "./principal/principal.js";
import "./pendientes/pendientes.js";
import "./configuracion/config-correo.js";
import "./configuracion/config-usuarios.js";
import "./configuracion/config-sistema.js";
import "./configuracion/config-datos.js";
import "./informativas/informativas.js";

// Each view module registers itself with the page core (see ../registry.js);
// adding a view is one import line here.
import "./contribuyentes.js";
import "./iva-favor.js";
import "./principal.js";
import "./pendientes.js";
import "./config-correo.js";
import "./config-usuarios.js";
import "./config-sistema.js";
import "./config-datos.js";
import "./informativas.js";

// State of the e-mail tab. It lives as long as the page: a new sign-in does
// not clear it.
export const emailTab = {
  // The last EmailConfiguration from a load or a save, or null.
  configuration: null,
  // The prepared signature image waiting for "Guardar configuración": { file, width, height } or null.
  chosenImage: null,
  // True after "Quitar imagen" until the next successful save.
  removeImage: false,
  // Bumped by every load and save of the configuration, so that a load
  // answered after a newer load or save cannot refill the form with older data.
  configurationTurn: 0,
  // Bumped by every image choice, removal and save, so that a slow
  // preparation cannot bring back an image the user has since replaced.
  imageTurn: 0,
  // Bumped by every log load; only the newest answer is drawn.
  logTurn: 0,
};

// State of the e-mail tab. It lives as long as the page: a new sign-in does
// not clear it.
import { newest } from "../../replies.js";

export const emailTab = {
  // The last EmailConfiguration from a load or a save, or null.
  configuration: null,
  // The prepared signature image waiting for "Guardar configuración": { file, width, height } or null.
  chosenImage: null,
  // True after "Quitar imagen" until the next successful save.
  removeImage: false,
  // Settles when the image being prepared (if any) has been taken or dropped.
  imagePrepared: Promise.resolve(),
};

// Loads, saves and authorisations each put a configuration on screen: only
// the newest may, so an older answer never refills the form.
export const configurationDraws = newest();

// Image choices and removals: a preparation finishing after a newer choice
// or a removal is dropped; a save forgets only the image it sent.
export const imageChoices = newest();

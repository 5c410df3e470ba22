// User-defined live widgets. A stand-in until the service is built: it polls nothing.

/** Starts the widget polls; called once at start-up. */
export function startLive() {}

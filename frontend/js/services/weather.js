// Weather for the header and the idle pill. A stand-in until the service is built: it reads no
// forecast, so `state.weather` stays null.

/** Starts the forecast reads; called once at start-up. */
export function startWeather() {}

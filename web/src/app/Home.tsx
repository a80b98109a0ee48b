// Home is part of the main bundle, as every start opens on it.
export { HomePage as Home } from "../features/home/HomePage";

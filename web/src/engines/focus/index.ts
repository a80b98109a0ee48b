// The focus engine's pure rules: the session clock, the reward rules and the shop.
export * from "./timer";
export * from "./rewards";
export * from "./shop";
